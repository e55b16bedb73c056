/* Comparing strings as unsigned chars: each gives below 0, 0 or above 0. */

/* The whole strings: the length of b with its zero byte (REPNE SCASB), then
   one string compare over as many bytes (REPE CMPSB), which stops at the
   first difference; SI, DI and ES kept for the caller. */
strcmp(a, b) char *a; char *b;
{
#asm
 PUSH SI
 PUSH DI
 PUSH ES
 PUSH DS
 POP ES
 MOV DI,4[BP]
 MOV CX,-1
 XOR AL,AL
 CLD
 REPNE SCASB
 NOT CX
 MOV SI,6[BP]
 MOV DI,4[BP]
 REPE CMPSB
 XOR AH,AH
 MOV AL,-1[SI]
 MOV DL,-1[DI]
 XOR DH,DH
 SUB AX,DX
 POP ES
 POP DI
 POP SI
#endasm
}

/* At most the first n characters. */
strncmp(a, b, n) char *a; char *b; unsigned n;
{
  while (n) {
    if (*a != *b) return (*a & 255) - (*b & 255);
    if (*a == 0) return 0;
    a++;
    b++;
    n--;
  }
  return 0;
}

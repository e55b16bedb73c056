/* Compares n bytes as unsigned chars: below 0, 0 or above 0. One string
   compare (REPE CMPSB), which stops at the first difference; SI, DI and ES
   kept for the caller. */
memcmp(a, b, n) char *a; char *b; unsigned n;
{
#asm
 XOR AX,AX
 MOV CX,4[BP]
 JCXZ @@mcmdone
 PUSH SI
 PUSH DI
 PUSH ES
 PUSH DS
 POP ES
 MOV SI,8[BP]
 MOV DI,6[BP]
 CLD
 REPE CMPSB
 MOV AL,-1[SI]
 MOV DL,-1[DI]
 XOR DH,DH
 SUB AX,DX
 POP ES
 POP DI
 POP SI
@@mcmdone:
#endasm
}

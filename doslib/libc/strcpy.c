/* Copying strings; each gives d. */

/* Copies s with its zero byte to d: a scan for the zero (REPNE SCASB), then
   one string move (REP MOVSB), with SI, DI and ES kept for the caller. */
strcpy(d, s) char *d; char *s;
{
#asm
 PUSH SI
 PUSH DI
 PUSH ES
 PUSH DS
 POP ES
 MOV DI,4[BP]
 MOV SI,DI
 MOV CX,-1
 XOR AL,AL
 CLD
 REPNE SCASB
 NOT CX
 MOV DI,6[BP]
 REP MOVSB
 POP ES
 POP DI
 POP SI
 MOV AX,6[BP]
#endasm
}

/* Copies at most n characters of s to d and fills the rest of the n with
   zero bytes; d is not ended by one when s has n characters or more. */
strncpy(d, s, n) char *d; char *s; unsigned n;
{
  char *p;
  p = d;
  while (n && *s) {
    *p++ = *s++;
    n--;
  }
  while (n) {
    *p++ = 0;
    n--;
  }
  return d;
}

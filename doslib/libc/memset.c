/* Fills the n bytes at d with c; gives d. One string store (REP STOSB), with DI and ES
   kept for the caller. */
memset(d, c, n) char *d; int c; unsigned n;
{
#asm
 PUSH DI
 PUSH ES
 PUSH DS
 POP ES
 MOV DI,8[BP]
 MOV AL,6[BP]
 MOV CX,4[BP]
 CLD
 REP STOSB
 POP ES
 POP DI
 MOV AX,8[BP]
#endasm
}

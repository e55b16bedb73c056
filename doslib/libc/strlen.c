/* The number of characters of s before its zero byte: one string scan for the zero
   (REPNE SCASB), with DI and ES kept for the caller. */
strlen(s) char *s;
{
#asm
 PUSH DI
 PUSH ES
 PUSH DS
 POP ES
 MOV DI,4[BP]
 XOR AL,AL
 MOV CX,-1
 CLD
 REPNE SCASB
 MOV AX,DI
 SUB AX,4[BP]
 DEC AX
 POP ES
 POP DI
#endasm
}

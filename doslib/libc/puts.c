/* Writes the string s and a newline to the standard output; 0, or EOF. */
#asm
 EXTRN _fputs:NEAR, _fputc:NEAR
#endasm
puts(s) char *s;
{
#asm
 PUSH 4[BP]
 MOV AX,1
 PUSH AX
 MOV CL,2
 CALL _fputs
 ADD SP,4
 INC AX
 JZ @@ptsfail
 MOV AX,10
 PUSH AX
 MOV AL,1
 PUSH AX
 MOV CL,2
 CALL _fputc
 ADD SP,4
 INC AX
 JZ @@ptsfail
 XOR AX,AX
 POP BP
 RET
@@ptsfail:
 DEC AX
#endasm
}

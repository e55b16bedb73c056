/* Writes the string s to the stream; 0, or EOF. */
#asm
 EXTRN _fputc:NEAR
#endasm
fputs(s, fd) char *s; int fd;
{
#asm
 PUSH SI
 MOV SI,6[BP]
@@fpsnext:
 MOV AL,[SI]
 OR AL,AL
 JZ @@fpsend
 INC SI
 CBW
 PUSH AX
 PUSH 4[BP]
 MOV CL,2
 CALL _fputc
 ADD SP,4
 INC AX
 JNZ @@fpsnext
 DEC AX
 POP SI
 POP BP
 RET
@@fpsend:
 XOR AX,AX
 POP SI
#endasm
}

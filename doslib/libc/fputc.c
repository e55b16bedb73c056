/* Character output: fputc, putc and putchar, written for the 8086 because
   every character of the output passes here. */

#include "libio.h"
#asm
 EXTRN _fflush:NEAR, _write:NEAR, __fdinit:NEAR
#endasm

/* One byte into the stream, unchanged; 1, or 0 after a write error (the
   stream's error indicator is then set). The byte goes into the stream's
   buffer, which is sent first when it is full (and when it holds bytes read,
   the file position is put back where the write goes); a stream without a
   buffer writes it at once, an append stream at the end of the file. */
_putbyte(c, fd) int c; int fd;
{
#asm
 MOV BX,4[BP]
 SHL BX,1
 CMP __hbuf[BX],0
 JE @@pbunbuf
 CMP __hcnt[BX],0
 JE @@pbnoread
 PUSH 4[BP]
 MOV CL,1
 CALL __hwpos
 ADD SP,2
 MOV BX,4[BP]
 SHL BX,1
@@pbnoread:
 CMP __hpos[BX],128      ; BUFSIZE
 JL @@pbput
 PUSH 4[BP]
 MOV CL,1
 CALL _fflush
 ADD SP,2
 OR AX,AX
 JNZ @@pbfail
 MOV BX,4[BP]
 SHL BX,1
@@pbput:
 MOV CX,__hpos[BX]
 INC __hpos[BX]
 ADD CX,__hbuf[BX]
 MOV BX,CX
 MOV AL,6[BP]
 MOV [BX],AL
 MOV AX,1
 POP BP
 RET
@@pbunbuf:
 TEST BYTE PTR __hmode[BX],32 ; MAPPEND
 JZ @@pbwrite
 PUSH 4[BP]
 MOV CL,1
 CALL __hwpos
 ADD SP,2
@@pbwrite:
 PUSH 4[BP]
 LEA AX,6[BP]
 PUSH AX
 MOV AX,1
 PUSH AX
 MOV CL,3
 CALL _write
 ADD SP,6
 CMP AX,1
 JE @@pbdone
 MOV BX,4[BP]
 SHL BX,1
 OR BYTE PTR __hmode[BX],16 ; MERR
@@pbfail:
 XOR AX,AX
@@pbdone:
#endasm
}

/* Writes the character c (a text stream writes CR LF for "\n"); gives c as an
   unsigned char, or EOF (a stream not open for writing then has its error
   indicator set). The standard output and error are sent at each "\n". A
   byte other than "\n" that finds room in the buffer of a stream that is set
   up goes there at once; every other case goes through _fdinit and
   _putbyte. */
fputc(c, fd) int c; int fd;
{
#asm
 MOV BYTE PTR 7[BP],0
 MOV BX,4[BP]
 CMP BX,20               ; NHANDLE, and no handle below 0
 JAE @@fpcslow
 CMP BYTE PTR 6[BP],10
 JE @@fpcslow
 SHL BX,1
 TEST BYTE PTR __hmode[BX],2 ; MWRITE
 JZ @@fpcslow
 MOV AX,__hpos[BX]
 CMP AX,128              ; BUFSIZE
 JGE @@fpcslow
 CMP __hcnt[BX],0
 JNE @@fpcslow
 MOV CX,__hbuf[BX]
 JCXZ @@fpcslow
 INC __hpos[BX]
 ADD AX,CX
 MOV BX,AX
 MOV AL,6[BP]
 MOV [BX],AL
 XOR AH,AH
 POP BP
 RET
@@fpcslow:
 PUSH 4[BP]
 MOV CL,1
 CALL __fdinit
 POP BX
 TEST AL,2               ; MWRITE
 JNZ @@fpcok
 OR AX,AX
 JZ @@fpceof
 OR AL,16                ; MERR
 SHL BX,1
 MOV __hmode[BX],AX
@@fpceof:
 MOV AX,-1
 POP BP
 RET
@@fpcok:
 CMP BYTE PTR 6[BP],10
 JNE @@fpcone
 TEST AL,4               ; MTEXT
 JZ @@fpcone
 MOV AX,13
 PUSH AX
 PUSH 4[BP]
 MOV CL,2
 CALL __putbyte
 ADD SP,4
 OR AX,AX
 JZ @@fpceof
@@fpcone:
 PUSH 6[BP]
 PUSH 4[BP]
 MOV CL,2
 CALL __putbyte
 ADD SP,4
 OR AX,AX
 JZ @@fpceof
 CMP BYTE PTR 6[BP],10
 JNE @@fpcret
 CMP WORD PTR 4[BP],3
 JAE @@fpcret
 PUSH 4[BP]
 MOV CL,1
 CALL _fflush
 ADD SP,2
 OR AX,AX
 JNZ @@fpceof
@@fpcret:
 MOV AX,6[BP]
#endasm
}

/* fputc(c, fd). */
putc(c, fd) int c; int fd;
{
#asm
 POP BP
 MOV CL,2
 JMP _fputc
#endasm
}

/* fputc(c, stdout). */
putchar(c) int c;
{
#asm
 PUSH 4[BP]
 MOV AX,1
 PUSH AX
 MOV CL,2
 CALL _fputc
 ADD SP,4
#endasm
}

/* Reading a line, written for the 8086: the bytes that wait in the buffer
   are copied in one run. */

#include "libio.h"
#asm
 EXTRN _fgetc:NEAR
#endasm

/* Reads a line of at most n - 1 characters, newline included, into buf and
   ends it with a zero byte; gives buf, or 0 at the end of the input when
   nothing was read. With n 1 only the zero byte is stored (buf comes back);
   with n 0 or below nothing is stored and the result is 0. The characters
   are fgetc's. Once fgetc has given one, the stream is set up, nothing is
   pushed back, its end is not met and the standard output holds nothing (it
   was written out before the standard input was read): the bytes that wait
   in the buffer are then what fgetc would give, and they are copied from it
   here up to the first CR or Ctrl-Z of a text stream, the line's end or the
   buffer's. */
fgets(buf, n, fd) char *buf; int n; int fd;
{
#asm
 PUSH SI
 PUSH DI
 MOV DI,8[BP]            ; where the next character goes
 MOV SI,6[BP]            ; n: the room left, the zero byte included
 XOR AX,AX
 OR SI,SI
 JLE @@fgsret
@@fgsone:
 CMP SI,1
 JLE @@fgsend
 PUSH 4[BP]
 MOV CL,1
 CALL _fgetc
 ADD SP,2
 CMP AX,-1               ; EOF
 JE @@fgsend
 MOV [DI],AL
 INC DI
 DEC SI
 CMP AL,10
 JE @@fgsend
 MOV BX,4[BP]
 SHL BX,1
 MOV DL,BYTE PTR __hmode[BX]
 MOV AX,__hpos[BX]
 MOV CX,__hcnt[BX]
 SUB CX,AX               ; the bytes not yet taken
 JLE @@fgsone
 PUSH BX
 MOV BX,__hbuf[BX]
 ADD BX,AX
@@fgsrun:
 CMP SI,1
 JLE @@fgsstop
 MOV AL,[BX]
 TEST DL,4               ; MTEXT
 JZ @@fgsput
 CMP AL,26               ; Ctrl-Z
 JA @@fgsput
 JE @@fgsstop
 CMP AL,13
 JE @@fgsstop
@@fgsput:
 INC BX
 MOV [DI],AL
 INC DI
 DEC SI
 CMP AL,10
 JE @@fgsstop
 LOOP @@fgsrun
@@fgsstop:
 POP DX
 XCHG DX,BX
 SUB DX,__hbuf[BX]
 MOV __hpos[BX],DX
 CMP AL,10               ; the last byte seen: the line's end, or CR, Ctrl-Z
 JNE @@fgsone            ; or one taken before the buffer's end or n's
@@fgsend:
 MOV BYTE PTR [DI],0
 MOV AX,8[BP]
 CMP DI,AX
 JNE @@fgsret
 CMP SI,1
 JLE @@fgsret
 XOR AX,AX
@@fgsret:
 POP DI
 POP SI
#endasm
}

/* Setting up and giving back a stream's buffer. */

#include "libio.h"
#asm
 EXTRN _malloc:NEAR, _flushall:NEAR
#endasm

/* Sets up a stream the first time it is used: the standard handles are text
   streams (0 for reading, 1 and 2 for writing). Gives the stream's mode, 0 for
   a handle that is not open as a stream. */
_fdinit(fd) int fd;
{
#asm
 XOR AX,AX
 MOV BX,4[BP]
 CMP BX,20               ; NHANDLE, and no handle below 0
 JAE @@fdiend
 SHL BX,1
 MOV AX,__hmode[BX]
 OR AX,AX
 JNZ @@fdiend
 CMP BX,6
 JAE @@fdiend
 MOV AL,5                ; MREAD | MTEXT
 OR BX,BX
 JZ @@fdiset
 INC AX                  ; MWRITE | MTEXT
@@fdiset:
 MOV __hmode[BX],AX
 PUSH 4[BP]
 MOV CL,1
 CALL __getbuf
 ADD SP,2
 MOV BX,4[BP]
 SHL BX,1
 MOV AX,__hmode[BX]
@@fdiend:
#endasm
}

/* Gives the handle a buffer when there is memory for one; from then on the
   start-up flushes the streams after main returns. */
_getbuf(fd) int fd;
{
#asm
 MOV BX,4[BP]
 SHL BX,1
 XOR AX,AX
 MOV __hpos[BX],AX
 MOV __hcnt[BX],AX
 MOV __hunget[BX],AX
 MOV AL,128              ; BUFSIZE
 PUSH AX
 MOV CL,1
 CALL _malloc
 ADD SP,2
 MOV BX,4[BP]
 SHL BX,1
 MOV __hbuf[BX],AX
 MOV _exitfn,OFFSET _flushall
 NEG AX
 SBB AX,AX
 NEG AX
#endasm
}

/* Writing out what the streams hold. */

#include "libio.h"
#asm
 EXTRN _write:NEAR
#endasm

/* Sends the bytes written to the stream and not sent yet (an append stream
   writes them at the end of the file); 0, or EOF after a write error. Bytes
   read and not yet taken stay. */
fflush(fd) int fd;
{
#asm
 XOR AX,AX
 MOV BX,4[BP]
 CMP BX,20               ; NHANDLE, and no handle below 0
 JAE @@flsend
 SHL BX,1
 TEST BYTE PTR __hmode[BX],2 ; MWRITE
 JZ @@flsend
 CMP __hcnt[BX],AX
 JNE @@flsend
 XCHG AX,__hpos[BX]
 OR AX,AX
 JZ @@flsend
 PUSH AX
 TEST BYTE PTR __hmode[BX],32 ; MAPPEND
 JZ @@flsw
 PUSH 4[BP]
 MOV CL,1
 CALL __hwpos
 ADD SP,2
 MOV BX,4[BP]
 SHL BX,1
@@flsw:
 POP AX
 PUSH AX
 PUSH 4[BP]
 PUSH __hbuf[BX]
 PUSH AX
 MOV CL,3
 CALL _write
 ADD SP,6
 POP DX
 CMP AX,DX
 MOV AX,0
 JE @@flsend
 MOV BX,4[BP]
 SHL BX,1
 OR BYTE PTR __hmode[BX],16 ; MERR
 DEC AX
@@flsend:
#endasm
}

/* Flushes every stream open for writing; the start-up calls it after main
   returns, exit before it ends the program. */
flushall()
{
#asm
 PUSH SI
 XOR SI,SI
@@flanext:
 PUSH SI
 MOV CL,1
 CALL _fflush
 ADD SP,2
 INC SI
 CMP SI,20               ; NHANDLE
 JL @@flanext
 POP SI
#endasm
}

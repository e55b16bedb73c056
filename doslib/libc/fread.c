/* Block input and output: n items of size bytes each, through fgetc and
   fputc (so a text stream changes line ends). Each gives the number of whole
   items read or written; size * n must stay below 65536. */

#include "libio.h"
#asm
 EXTRN _fgetc:NEAR
#endasm

/* Reads up to n items into buf; fewer at the end of the file or on error.
   The bytes come from fgetc, except that those waiting in the buffer of a
   binary stream (not the standard input) with nothing pushed back, which are
   what fgetc would give, are copied in one piece (REP MOVSB). */
fread(buf, size, n, fd) char *buf; unsigned size; unsigned n; int fd;
{
#asm
 PUSH SI
 PUSH DI
 PUSH ES
 PUSH DS
 POP ES
 CLD
 MOV AX,8[BP]
 MUL WORD PTR 6[BP]
 MOV SI,AX               ; the bytes still wanted
 MOV DI,10[BP]           ; where the next one goes
@@frdloop:
 OR SI,SI
 JZ @@frdend
 MOV BX,4[BP]
 DEC BX
 CMP BX,19               ; 1 to NHANDLE - 1
 JAE @@frdone
 INC BX
 SHL BX,1
 MOV AL,BYTE PTR __hmode[BX]
 AND AL,13               ; MREAD | MTEXT | MEOF
 CMP AL,1                ; MREAD
 JNE @@frdone
 CMP __hunget[BX],0
 JNE @@frdone
 MOV AX,__hpos[BX]
 MOV CX,__hcnt[BX]
 SUB CX,AX               ; the bytes not yet taken
 JLE @@frdone
 CMP CX,SI
 JBE @@frdcopy
 MOV CX,SI
@@frdcopy:
 ADD __hpos[BX],CX
 SUB SI,CX
 PUSH SI
 MOV SI,__hbuf[BX]
 ADD SI,AX
 REP MOVSB
 POP SI
 JMP @@frdloop
@@frdone:
 PUSH 4[BP]
 MOV CL,1
 CALL _fgetc
 ADD SP,2
 CMP AX,-1               ; EOF
 JE @@frdend
 STOSB
 DEC SI
 JMP @@frdloop
@@frdend:
 MOV AX,DI
 SUB AX,10[BP]           ; the bytes read
 XOR DX,DX
 MOV CX,8[BP]
 JCXZ @@frdret
 DIV CX
 MOV CX,AX
@@frdret:
 MOV AX,CX
 POP ES
 POP DI
 POP SI
#endasm
}

/* Writes n items from buf; fewer after a write error. */
fwrite(buf, size, n, fd) char *buf; unsigned size; unsigned n; int fd;
{
  unsigned total;
  unsigned done;
  total = size * n;
  done = 0;
  while (done < total) {
    if (fputc(buf[done], fd) == -1) break;
    done++;
  }
  return size ? done / size : 0;
}

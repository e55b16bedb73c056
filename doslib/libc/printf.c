/* printf, fprintf, vprintf and vfprintf: formatted output to a stream (see
   _doprnt in format.c for the conversions). printf and fprintf declare only
   their last parameter, take the argument count with MIVOARGC() before
   anything else and find the others above it. Each gives the number of
   characters written. */

#include "libio.h"
#asm
 EXTRN _fputc:NEAR
#endasm

extern int _fput;
int _pfd;

/* The sink of _doprnt (format.c) to the stream _pfd: the run AX, DX goes
   out as fputc would write it byte by byte, but the bytes that fputc's fast
   path would put into the buffer are copied there at once, as many as there
   is room for and up to the next "\n". A "\n" (CR LF in a text stream, and
   the flush of the standard output and error), a full buffer and a stream
   that is not set up for writing take fputc, one byte, and then the copy
   goes on. */
_pfput()
{
#asm
 PUSH SI
 PUSH DI
 MOV SI,AX
@@pfnext:
 MOV BX,__pfd
 CMP BX,20               ; NHANDLE, and no handle below 0
 JAE @@pfslow
 SHL BX,1
 TEST BYTE PTR __hmode[BX],2 ; MWRITE
 JZ @@pfslow
 CMP __hcnt[BX],0
 JNE @@pfslow
 MOV DI,__hbuf[BX]
 OR DI,DI
 JZ @@pfslow
 MOV CX,128              ; BUFSIZE
 SUB CX,__hpos[BX]
 JLE @@pfslow
 CMP CX,DX
 JBE @@pf1
 MOV CX,DX
@@pf1:
 ADD DI,__hpos[BX]
 PUSH CX
 PUSH DI
 MOV DI,SI
 MOV AL,10
 REPNE SCASB
 JNE @@pf2
 INC CX
@@pf2:
 POP DI
 POP AX
 SUB AX,CX
 MOV CX,AX
 ADD __hpos[BX],CX
 SUB DX,CX
 REP MOVSB
 OR DX,DX
 JZ @@pfdone
@@pfslow:
 LODSB
 PUSH DX
 PUSH AX
 PUSH __pfd
 MOV CL,2
 CALL _fputc
 ADD SP,4
 PUSH DS
 POP ES
 POP DX
 DEC DX
 JNZ @@pfnext
@@pfdone:
 POP DI
 POP SI
#endasm
}

/* printf(fmt, ...): to the standard output. */
printf(last) int last;
{
  int n;
  int *ap;
  n = MIVOARGC();
  ap = &last + n - 1;
  _pfd = 1;
  _fput = _pfput;
  return _doprnt(*ap, ap - 1);
}

/* fprintf(fd, fmt, ...): to the stream fd. */
fprintf(last) int last;
{
  int n;
  int *ap;
  n = MIVOARGC();
  ap = &last + n - 1;
  _pfd = *ap;
  _fput = _pfput;
  return _doprnt(ap[-1], ap - 2);
}

/* ap: the address of the first argument after the format in a caller's
   argument list; the next ones lie below it (ap[-1], ap[-2], ...). In a
   function f(last) called as f(fmt, ...), that is &last + MIVOARGC() - 2. */
vprintf(fmt, ap) char *fmt; int *ap;
{
  _pfd = 1;
  _fput = _pfput;
  return _doprnt(fmt, ap);
}

/* vprintf to the stream fd. */
vfprintf(fd, fmt, ap) int fd; char *fmt; int *ap;
{
  _pfd = fd;
  _fput = _pfput;
  return _doprnt(fmt, ap);
}

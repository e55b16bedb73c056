/* Character input: fgetc, getc and getchar, written for the 8086 because
   every character of the input passes here. */

#include "libio.h"

/* The next byte of the stream, before any text-mode change; EOF at the end
   of the file or after a read error. */
_getbyte(fd) int fd;
{
  char *b;
  char one[1];
  int n;
  b = _hbuf[fd];
  if (_hmode[fd] & MEOF) return EOF;
  if (b == 0) {
    n = read(fd, one, 1);
    if (n != 1) {
      _hmode[fd] = _hmode[fd] | (n ? MERR | MEOF : MEOF);
      return EOF;
    }
    return one[0] & 255;
  }
  if (_hpos[fd] >= _hcnt[fd]) {
    if (_hcnt[fd] == 0 && _hpos[fd]) fflush(fd);
    _hpos[fd] = 0;
    n = read(fd, b, BUFSIZE);
    _hcnt[fd] = n;
    if (n <= 0) {
      _hcnt[fd] = 0;
      _hmode[fd] = _hmode[fd] | (n ? MERR | MEOF : MEOF);
      return EOF;
    }
  }
  return b[_hpos[fd]++] & 255;
}

/* fgetc's every case: sets the stream up, gives the character ungetc pushed
   back, writes out what the standard output holds before reading the
   standard input, drops CR and ends the file at Ctrl-Z in a text stream. */
_fgetcs(fd) int fd;
{
  int mode;
  int c;
  mode = _fdinit(fd);
  if ((mode & MREAD) == 0) return EOF;
  if (_hunget[fd]) {
    c = _hunget[fd] - 1;
    _hunget[fd] = 0;
    return c;
  }
  if (fd == 0) fflush(1);
  while (1) {
    c = _getbyte(fd);
    if ((mode & MTEXT) == 0 || c != 13) break;
  }
  if (c == 26 && (mode & MTEXT)) {
    _hmode[fd] = _hmode[fd] | MEOF;
    return EOF;
  }
  return c;
}

/* The next character of the stream (the one ungetc pushed back first), or
   EOF. Reading the standard input first writes out what the standard output
   holds. The next byte of the buffer of a stream that is set up for reading,
   not at its end and with nothing pushed back, is taken at once, unless it
   is CR or Ctrl-Z in a text stream, or the stream is the standard input and
   the standard output holds bytes not sent; every other case goes through
   _fgetcs. getc and getchar come in with the handle in BX, no frame, and CL
   1 as for a call of fgetc. */
fgetc(fd) int fd;
{
#asm
 MOV BX,4[BP]
 POP BP
@@fgcfd:
 CMP BX,20               ; NHANDLE, and no handle below 0
 JAE @@fgcslow
 SHL BX,1
@@fgcix:
 MOV AL,BYTE PTR __hmode[BX]
 AND AL,9                ; MREAD | MEOF
 CMP AL,1                ; MREAD
 JNE @@fgchalf
 CMP __hunget[BX],0
 JNE @@fgchalf
 MOV AX,__hpos[BX]
 CMP AX,__hcnt[BX]
 JGE @@fgchalf
 OR BX,BX
 JZ @@fgcin
@@fgcbyte:
 MOV DX,BX
 ADD AX,__hbuf[BX]
 XCHG AX,BX              ; AH = 0: the index is below 256
 MOV AL,[BX]
 MOV BX,DX
 TEST BYTE PTR __hmode[BX],4 ; MTEXT
 JZ @@fgctake
 CMP AL,26               ; Ctrl-Z
 JA @@fgctake
 JE @@fgchalf
 CMP AL,13
 JE @@fgchalf
@@fgctake:
 INC __hpos[BX]
 RET
@@fgcin:
 CMP WORD PTR __hpos+2,0          ; the bytes the standard output holds
 JE @@fgcbyte
@@fgchalf:
 SHR BX,1
@@fgcslow:
 PUSH BX
 MOV CL,1
 CALL __fgetcs
 POP BX
 RET
#endasm
}

/* fgetc(fd). */
getc(fd) int fd;
{
#asm
 MOV BX,4[BP]
 POP BP
 MOV CL,1
 JMP @@fgcfd
#endasm
}

/* fgetc(stdin): the next character of the standard input, or EOF. */
getchar()
{
#asm
 POP BP
 XOR BX,BX
 MOV CL,1
 JMP @@fgcix
#endasm
}

/* Moving in a file (DOS function 42h). */

#include "libio.h"

/* Moves the handle's file position to off bytes from the start (how 0; off
   taken as unsigned, 0 to 65535), from the current position (1) or from the
   end (2; off signed for both). Gives the low word of the new position, or -1
   on failure: a file is reached only in its first 64 KiB, and the position
   65535 cannot be told from a failure. */
lseek(fd, off, how) int fd; int off; int how;
{
  int hi;
  hi = 0;
  if (how && off < 0) hi = -1;
#asm
 MOV BX,8[BP]
 MOV DX,6[BP]
 MOV CX,-2[BP]
 MOV AL,4[BP]
 MOV AH,42H
 INT 21H
 JNC lseekok
 MOV AX,-1
lseekok:
#endasm
}

/* Puts the file position where the stream's next write goes: back over the
   bytes read into the buffer and not yet taken (the buffer is empty again),
   or, for an append stream without such bytes, at the end of the file. */
_wpos(fd) int fd;
{
  int n;
  n = _hcnt[fd] - _hpos[fd];
  if (_hcnt[fd] == 0 && (_hmode[fd] & MAPPEND)) n = 0;
  else if (_hcnt[fd] == 0) return;
  _hcnt[fd] = 0;
  _hpos[fd] = 0;
  _hunget[fd] = 0;
  if (n) lseek(fd, -n, 1);
  else lseek(fd, 0, 2);
}

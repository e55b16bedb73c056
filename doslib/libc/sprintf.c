/* sprintf, snprintf, vsprintf and vsnprintf (called vsnprint: names are
   significant to 8 characters, so vsnprintf reaches it too): formatted output
   into a string, always ended by a zero byte (snprintf with a size of 0
   writes nothing). Each gives the number of characters of the whole output,
   also when snprintf had to cut it. */

extern int _fput;
char *_sdst;
int _sroom;

/* The sink of _doprnt (format.c) into the string: the run AX, DX, cut to
   the room left (_sroom; less than 0: no limit). */
_sput()
{
#asm
 PUSH SI
 PUSH DI
 MOV SI,AX
 MOV CX,DX
 MOV AX,__sroom
 OR AX,AX
 JZ @@spdone
 JL @@spall
 CMP CX,AX
 JBE @@sp1
 MOV CX,AX
@@sp1:
 SUB __sroom,CX
@@spall:
 MOV DI,__sdst
 REP MOVSB
 MOV __sdst,DI
@@spdone:
 POP DI
 POP SI
#endasm
}

/* Formats into buf with room for size - 1 characters (no limit when size is
   -1) and the zero byte. */
_sfmt(buf, size, fmt, ap) char *buf; int size; char *fmt; int *ap;
{
  int n;
  _sdst = buf;
  _sroom = size > 0 ? size - 1 : size;
  _fput = _sput;
  n = _doprnt(fmt, ap);
  if (size) *_sdst = 0;
  return n;
}

/* sprintf(buf, fmt, ...): buf must hold the whole output and its zero. */
sprintf(last) int last;
{
  int n;
  int *ap;
  n = MIVOARGC();
  ap = &last + n - 1;
  return _sfmt(*ap, -1, ap[-1], ap - 2);
}

/* snprintf(buf, size, fmt, ...): at most size - 1 characters and the zero
   byte; size is at most 32767. */
snprintf(last) int last;
{
  int n;
  int *ap;
  n = MIVOARGC();
  ap = &last + n - 1;
  return _sfmt(*ap, ap[-1], ap[-2], ap - 3);
}

/* ap as for vprintf (printf.c). */
vsprintf(buf, fmt, ap) char *buf; char *fmt; int *ap;
{
  return _sfmt(buf, -1, fmt, ap);
}

/* vsprintf with at most size - 1 characters and the zero byte. */
vsnprintf(buf, size, fmt, ap) char *buf; int size; char *fmt; int *ap;
{
  return _sfmt(buf, size, fmt, ap);
}

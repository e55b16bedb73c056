/* The stream tables, one entry per handle below NHANDLE (20): the buffer, the
   mode bits, the buffer position and count, and the character that ungetc
   pushed back plus 1 (0 for none); _hwpos, see libio.h. */

int _hbuf[20];
int _hmode[20];
int _hpos[20];
int _hcnt[20];
int _hunget[20];
int _hwpos;

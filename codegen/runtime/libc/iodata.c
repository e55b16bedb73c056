/* The stream tables (their sizes are NBUF, BUFSIZE and NHANDLE of libio.h). */

char iobuf[768];
int bufused[6];
int hbuf[20];
int hmode[20];
int hpos[20];
int hcnt[20];

/* What the modules of the C library share: the stream tables (defined in
   iodata.c) and their sizes and mode bits. Included once by each module that
   needs it; a program includes stdio.h instead.

   Streams are DOS handles: 0 standard input, 1 standard output, 2 standard
   error, and the handles that fopen gives. Handles below NHANDLE get a buffer
   of BUFSIZE bytes while one of the NBUF buffers is free; a handle without one
   is read and written a byte at a time. Text streams turn "\n" into CR LF on
   output and drop CR on input, where Ctrl-Z ends the file. */

#define EOF -1
#define NHANDLE 20
#define NBUF 6
#define BUFSIZE 128
#define MREAD 1
#define MWRITE 2
#define MTEXT 4
#define MEOF 8

extern int exitfn;
extern char iobuf[];
extern int bufused[];
extern int hbuf[];
extern int hmode[];
extern int hpos[];
extern int hcnt[];

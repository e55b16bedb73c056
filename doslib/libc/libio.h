/* What the stream modules of the C library share. Each module that needs it
   includes it once (a program includes stdio.h instead). Library-internal
   names begin with an underscore.

   A stream is a DOS handle: 0 standard input, 1 standard output, 2 standard
   error, and the handles that fopen gives. A handle below NHANDLE gets a
   buffer of BUFSIZE bytes from malloc when it is first used; when there is no
   memory for one it is read and written a byte at a time. The buffer holds
   either bytes read and not yet taken (_hcnt[fd] of them, _hpos[fd] taken) or
   bytes written and not yet sent (_hpos[fd] of them, _hcnt[fd] 0). Text
   streams turn "\n" into CR LF on output and drop CR on input, where Ctrl-Z
   ends the file. _hwpos is the address of _wpos (lseek.c) once fopen has
   opened a stream; streams that need it (update and append ones) come only
   from fopen, so a program that only writes the standard output does not
   carry lseek. */

#define EOF -1
#define NHANDLE 20
#define BUFSIZE 128
#define MREAD 1
#define MWRITE 2
#define MTEXT 4
#define MEOF 8
#define MERR 16
#define MAPPEND 32

extern int exitfn;
extern int _hbuf[];
extern int _hmode[];
extern int _hpos[];
extern int _hcnt[];
extern int _hunget[];
extern int _hwpos;

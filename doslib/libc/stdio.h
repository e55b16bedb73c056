/* Names for the C library of mivo: streams and files. mivo has no search
   path for #include and include files do not nest: mivo-dos finds this
   file, or copy it next to the program. No declarations are needed: a
   function called before any declaration is taken as a function returning
   int. A stream is an int (a DOS handle); fopen gives 0 when it fails.
   Each name is defined only when it is not yet, so headers combine. */
#ifndef EOF
#define EOF -1
#endif
#ifndef NULL
#define NULL 0
#endif
#ifndef stdin
#define stdin 0
#define stdout 1
#define stderr 2
#endif
#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif
#ifndef BUFSIZ
#define BUFSIZ 128
#endif

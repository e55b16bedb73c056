/* Included by preproc.c. */
#define HEADER 1
#define LIMIT 3
int fromhdr = 42;

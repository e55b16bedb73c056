/* Extern declarations of variables, pointers, an array and functions, with nothing defined. */
extern char c;
extern char *cp;
extern char ca[];
extern int i;
extern int *ip;
extern f();
extern int g();

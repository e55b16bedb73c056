/* Declares a global array of three char pointers, then an int. */
char *pa[3];
int after;

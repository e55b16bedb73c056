/* Declares a pointer without a name, then an ordinary int. */
int *;
int ok;

/* Initializes a global char pointer with the nonzero integer constant 5. */
char *p = 5;

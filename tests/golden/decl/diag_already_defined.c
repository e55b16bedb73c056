/* Declares the global x twice, with different types and an initializer. */
int x;
char x = 1;

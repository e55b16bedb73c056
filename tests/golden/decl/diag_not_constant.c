/* Uses the variable n as an array size and as an initializer. */
int n = 7;
int d[n];
int i = n;

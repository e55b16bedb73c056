/* One global and a main that stores 1 in it. */
int a;
main() { a = 1; }

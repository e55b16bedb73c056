/* Stores a constant in a global and passes a string to puts. */
int x;
main() { x = 5; puts("hi"); }

/* Declares g and h, calls both, but defines only g. */
int g();
int h();
main() { g(); h(); }
g() { }

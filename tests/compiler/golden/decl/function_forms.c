/* Function bodies that are empty, return a value, return bare or call puts. */
void v() { }
voidf() { }
r() { return 7; }
e() { return; ; }
w() { puts("one"); puts("0123456789"); }

/* Places a parenthesized name with a body between ordinary declarations. */
f() { }
int x;
(junk) { }
int y;

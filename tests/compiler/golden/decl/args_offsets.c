/* Parameters declared in and out of list order, as characters, arrays and a function pointer. */
f(a, b) int a; char *b; { a = 1; b = 2; }
g(a, b) char *b; int a; { a = 1; b = 2; }
h(a, b, c) int a, c; char b; { a = b; c = 3; }
k(s, t) char s[]; char t[10]; { s = t; }
m(u) unsigned char u; { return u; }
n(fp) int (*fp)(); { fp = 0; }

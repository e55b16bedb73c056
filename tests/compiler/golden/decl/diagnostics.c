/* One case a few lines long each; every case ends with a declaration whose
   ';' lets the next case's diagnostic be shown. */
/* already defined: a global declared twice */
int x;
char x = 1;
/* cannot assign to pointer */
char *p = 5;
/* an argument declarator that names no parameter */
A(a) int a, b; { }
int s1;
/* already defined: a function defined twice */
B() { }
B() { }
int s2;
/* no semicolon after a global */
int e
int h;
/* illegal argument name */
C(1) { }
int s3;
/* illegal function or declaration */
D() { }
int j;
(junk) { }
int l;
/* illegal symbol */
int *;
int ok;
/* a local with an initializer */
E() { int a = 5; }
int s4;
/* a local array without a size */
F() { char buf[]; buf[0] = 1; }
int s5;
/* an array of local pointers */
G() {
  char *p[3];
}
int s6;
/* a local function */
H() { int g(); }
int s7;
/* more initializers than elements */
int c[2] = {1, 2, 3};
/* missing token */
int I(;
int s8;
/* a declaration after a statement */
J() {
  int a;
  a = 1;
  int b;
  b = 2;
}
int s9;
/* a global array without a size */
int m[];
/* negative size */
int o[-3];
/* no comma between argument declarators */
K(a, b) int a b; { }
int s10;
/* no comma between parameters */
L(a b) int a; int b; { }
int s11;
/* no open paren */
M a) int a; { }
int s12;
/* a local in a switch body */
N(x) int x; {
  switch (x) {
  case 1: { int y; y = 2; }
  }
}
int s13;
/* a local in a loop in a switch body */
O(x) int x; {
  switch (x) {
  case 1: while (x) { int y; y = 2; }
  }
}
int s14;
/* a local after a goto */
P() {
  goto out;
out:
  { int y; y = 2; }
}
int s15;
/* a declaration of a name that is no parameter */
Q(a) int b; { }
int s16;
/* sizes and initializers that are not constant */
int n = 7;
int d[n];
int i = n;
/* a parameter declared twice */
R(a, b) int a; char *a; { return a; }
int s17;
/* a parameter listed twice */
S(a, a) int a; { }
int s18;
/* an array of global pointers */
char *pa[3];
int after;
/* a string for an int */
int k = "ab";
/* a function as an argument */
T(a) int a(); { }
int s19;
/* a parameter that is never declared */
U(a) { }
int s20;

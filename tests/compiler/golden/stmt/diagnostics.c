/* One case a few lines long each; every function is followed by a
   declaration whose ';' lets the next case's diagnostic be shown. */
int x;
/* goto with a number */
A() {
  goto 5;
}
int s1;
/* break outside any loop or switch */
B() {
  break;
}
int s2;
/* case without its colon */
C() {
  switch (x) {
  case 1 x = 1;
  }
}
int s3;
/* case with a value that is not constant */
D() {
  switch (x) {
  case x: x = 1;
  }
}
int s4;
/* case outside a switch */
E() {
  case 1: x = 1;
}
int s5;
/* continue in a switch outside any loop */
F() {
  switch (x) {
  case 1: continue;
  }
}
int s6;
/* default outside a switch */
G() {
  default: x = 1;
}
int s7;
/* do without its while */
H() {
  do x = 1; until (x);
}
int s8;
/* do while without its semicolon */
I() {
  do x = 1; while (x)
  x = 2;
}
int s9;
/* a label defined twice */
J() {
l:
  x = 1;
l:
  x = 2;
}
int s10;
/* for without its open paren */
K() {
  for x = 0; x; ) x = 2;
}
int s11;
/* for with a missing semicolon */
L() {
  for (x = 0 x < 3; x = x + 1) x = 2;
}
int s12;
/* goto in a function with locals in a nested block */
M() {
  { int a; a = 1; }
  goto out;
out:
  x = 1;
}
int s13;
/* the same with a later nested block without locals */
N() {
  { int a; a = 1; }
  { x = 2; }
  goto out;
out:
  x = 1;
}
int s14;
/* two defaults in one switch */
O() {
  switch (x) {
  default: x = 1;
  default: x = 2;
  }
}
int s15;
/* goto to a name that is no label */
P(a) int a; {
  goto a;
}
int s16;
/* return without its semicolon */
Q() {
  return x
}
int s17;
/* the input ends inside a function (last) */
R() {
  x = 1;

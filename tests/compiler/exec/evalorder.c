/* Arguments are evaluated and pushed from left to right; deeply nested
   expressions and calls keep their pending operands on the stack; a
   parenthesised list yields its last element. */
int log;

note(v) int v;
{
  log = log * 10 + v;
  return v;
}

add3(a, b, c) int a; int b; int c;
{
  return a * 100 + b * 10 + c;
}

main()
{
  int i;
  int a;
  int b;
  i = 1;
  printf("%d %d\n", i++, i);
  log = 0;
  printf("%d %d\n", add3(note(1), note(2), note(3)), log);
  log = 0;
  a = note(4) + note(5) * note(6);
  printf("%d %d\n", a, log);
  a = ((((1 + 2) * (3 + 4)) - ((5 - 6) * (7 + 8))) / (2 + (i - i))) + ((i * 2) * (i * 3));
  printf("%d\n", a);
  i = 3;
  a = ((i + 1) * ((i + 2) * ((i + 3) * ((i + 4) * (i + 5)))));
  printf("%d\n", a);
  printf("%d\n", add3(add3(1, 2, 3), add3(0, 0, add3(0, 0, 4)), add3(0, 0, 0) + 5));
  a = (b = 2, b + 5);
  printf("%d %d\n", a, b);
  (a, b) = 9;
  printf("%d %d\n", a, b);
  for (a = 0, b = 0; a < 3; a++, b = b + 2);
  printf("%d %d\n", a, b);
}

/* while, do and for loops, some with constant conditions or only a jump inside. */
int i, s;
f()
{
  while (i) i = i - 1;
  do s = s + 1; while (s);
  for (i = 0; i < 10; i = i + 1) s = s + i;
  for (;;) break;
  while (1) s = 1;
  while (0) s = 2;
  do { continue; } while (s);
}

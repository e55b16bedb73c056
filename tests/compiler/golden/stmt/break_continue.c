/* Leaves or repeats loops from a body with locals and from a switch. */
int x;
f()
{
  while (x) {
    int a, b;
    if (a) break;
    if (b) continue;
    a = 1;
  }
  for (;;) {
    switch (x) {
    case 1: continue;
    case 2: break;
    }
    break;
  }
}

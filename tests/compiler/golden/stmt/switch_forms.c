/* Switches with fall-through, default before the last case, an empty body and a nested switch. */
int x, y;
f()
{
  switch (x) {
  case 1: y = 10;
  case 2: y = 20; break;
  default: y = 0;
  case 3: y = 30;
  }
  switch (x) { }
  switch (x) {
  case 1:
    switch (y) {
    case 5: y = 50;
    case 6: y = 60;
    }
  case 2: y = 2;
  case 'a': y = 3;
  }
}

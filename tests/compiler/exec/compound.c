/* Compound assignments on globals, locals, array elements, through pointers
   and on chars; each gives the value stored. */
int g;
char c;
int arr[3];

main()
{
  int x;
  int *p;
  char lc;
  g = 10;
  g += 5;
  printf("%d ", g);
  g -= 20;
  printf("%d ", g);
  g *= -3;
  printf("%d ", g);
  g /= 4;
  printf("%d ", g);
  g %= 3;
  printf("%d\n", g);
  x = 0x5A;
  x &= 0x0F;
  printf("%d ", x);
  x |= 0x30;
  printf("%d ", x);
  x ^= 0xFF;
  printf("%d ", x);
  x <<= 3;
  printf("%d ", x);
  x >>= 2;
  printf("%d\n", x);
  arr[1] = 4;
  arr[1] += arr[1];
  p = &arr[2];
  *p = 3;
  *p *= 7;
  printf("%d %d\n", arr[1], arr[2]);
  c = 100;
  c += 100;
  lc = 'a';
  lc -= 32;
  printf("%d %c\n", c, lc);
  x = 5;
  g = (x += 2) * 10;
  printf("%d %d\n", x, g);
  g = x = 3;
  printf("%d %d\n", g, x);
}

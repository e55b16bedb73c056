/* A table of printf formats whose output must equal the host C library's.
   Values stay within 16 bits; on the host, L() makes the long that %l
   expects. */
#ifdef HOST
#include <stdio.h>
#define L(x) ((long)(x))
#define H(x) ((short)(x))
#endif
#ifndef HOST
L(x) int x;
{
  return x;
}
H(x) int x;
{
  return x;
}
#endif

main()
{
  char buf[64];
  int n;
  printf("[%d][%i][%u][%x][%X][%o]\n", -123, 456, 65535, 48879, 48879, 511);
  printf("[%5d][%-5d][%05d][%+d][%+d][% d][% d]\n", 42, 42, -42, 7, -7, 7, -7);
  printf("[%+5d][%-+5d][% 05d][%+05d][%-05d]\n", 3, 3, 3, -3, 3);
  printf("[%.3d][%.0d][%.0d][%5.3d][%-5.3d][%05.3d]\n", 7, 0, 5, -7, 7, 7);
  printf("[%#x][%#X][%#o][%#o][%#x][%#.3o][%#5x]\n", 255, 255, 8, 0, 0, 8, 10);
  printf("[%*d][%-*d][%*d][%.*d][%*.*d]\n", 6, 1, 6, 2, -6, 3, 4, 5, 7, 3, 9);
  printf("[%-*s][%d]\n", 5, "ab", 7);
  printf("[%.2s][%.*s][%8.3s][%-8.3s][%.0s][%.10s]\n", "abcdef", 3, "abcdef", "abcdef",
         "abcdef", "xyz", "short");
  printf("[%c][%3c][%-3c][%%][%5%]\n", 'a', 'b', 'c');
  printf("[%hd][%hu][%hx][%ld][%lu][%lx][%li]\n", H(-5), H(6), H(255), L(-70), L(80),
         L(4095), L(-9));
  printf("[%y][%d]\n", 5);
  printf("[%-5y][%d][%#w]\n", 6);
  printf("[%u][%d][%x][%o][%.0u]\n", 0, 0, 0, 0, 0);
  printf("[%d][%d][%u][%5u][%-7x]\n", 32767, -32767, 32768, 65535, 65535);
  printf("[%s][%10s][%-10s]\n", "", "right", "left");
  n = printf("count %d%s\n", 12, "x");
  printf("%d\n", n);
  n = sprintf(buf, "%05d|%-4s|%#x", 12, "ab", 171);
  printf("[%s] %d\n", buf, n);
  n = snprintf(buf, 8, "%s-%d", "abcdef", 1234);
  printf("[%s] %d\n", buf, n);
  n = snprintf(buf, 1, "%d", 5);
  printf("[%s] %d\n", buf, n);
  buf[0] = 'q';
  buf[1] = 0;
  n = snprintf(buf, 0, "%d", 12345);
  printf("[%s] %d\n", buf, n);
  n = snprintf(buf, 64, "%3d%%", 50);
  printf("[%s] %d\n", buf, n);
  return 0;
}

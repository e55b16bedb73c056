/* printf, fprintf and sprintf: %d %u %x %o %c %s %% with field widths, the
   flags - (left) and 0 (zero fill), and the extremes of 16 bits. */
main()
{
  char buf[40];
  int n;
  printf("[%d] [%d] [%d] [%d]\n", 0, 7, -7, 12345);
  printf("[%d] [%d] [%u] [%u]\n", 32767, -32768, 65535, -1);
  printf("[%x] [%x] [%o] [%o]\n", 255, -1, 8, 65535);
  printf("[%c] [%s] [%%] [%s]\n", 'q', "str", "");
  printf("[%5d] [%-5d] [%05d] [%05d]\n", 42, 42, 42, -42);
  printf("[%3d] [%1d] [%-3s] [%6s]\n", 12345, 99, "ab", "abc");
  printf("[%4x] [%04x] [%3c] [%-3c]\n", 171, 171, 'z', 'z');
  printf("[%5d] [%u] [%x] [%o] [%-7d] [%06d] [%2s] [%8u] [%-6x] [%05u]\n", 0, 0, 0, 0,
         -32768, -32768, "abc", 65535, 65535, 7);
  n = printf("%s=%d\n", "count", 10);
  printf("%d\n", n);
  n = sprintf(buf, "<%d|%s|%x>", -5, "mid", 4096);
  printf("%s %d %d\n", buf, n, strlen(buf));
  fprintf(1, "to %s %d\n", "stdout", 1);
  printf("no conversions\n");
  printf("%d%d%d\n", 1, 2, 3);
  printf("trailing %");
  printf("\n");
}

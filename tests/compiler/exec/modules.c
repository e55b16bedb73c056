/* A hand-written module linked with the program: its internal labels _1, _2
   are its own and do not clash with the program's, and it reaches a global
   of the program through EXTRN. */
int base = 1000;

main()
{
  int i;
  for (i = 0; i < 3; i++) printf("%d ", addbase(i * 5));
  printf("%d\n", maxof(7, 9) + maxof(12, -4));
}

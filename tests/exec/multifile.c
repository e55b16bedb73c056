/* Several source files in one mivo run form one program text: globals and
   functions of multifile2.c are used here, and its main-less part follows. */
extern int shared;
extern char label[];

main()
{
  shared = 20;
  bump(3);
  printf("%d %s %d\n", shared, label, helper(4));
}

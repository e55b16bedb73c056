/* The run-time routines on a table of operands, called from a hand-written
   module with BX = left and AX = right: each comparison in the order eq ne lt
   le gt ge ult ule ugt uge gives 1 or 0 and keeps BX, CX, DX, SI and DI (99
   would show a changed register); __lneg; __switch with a value that matches
   no case goes on after the table's 0 word. */
int left[7] = {-1, 1, 5, -32768, 0, 32767, -2};
int right[7] = {1, -1, 5, 32767, -1, -32768, -2};

main()
{
  int i;
  int k;
  for (i = 0; i < 7; i++) {
    printf("%d %d:", left[i], right[i]);
    for (k = 0; k < 10; k++) printf(" %d", cmpcall(k, left[i], right[i]));
    printf("\n");
  }
  printf("%d %d %d\n", lnegcall(0), lnegcall(1), lnegcall(-32768));
  printf("%d %d %d %d %d\n", swcall(10), swcall(20), swcall(-1), swcall(0), swcall(30));
}

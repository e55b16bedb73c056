/* Built with the listing option -l1: every source line is also written into
   the assembly output, behind ";", and must come out as a comment only --
   also this line's own ; and the "quotes", 'apostrophes' and [brackets]. */
int total;

main()
{
  int i;
  for (i = 1; i <= 4; i++) total = total + i; /* ; MOV AX,99 */
#asm
 ADD _total,100 ; a comment after an instruction in a block
#endasm
  printf("%d\n", total);
}

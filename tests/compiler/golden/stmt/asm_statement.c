int x;
f()
{
  x = 1;
#asm
  MOV AX,3 ; three /* not a comment */

  NOP
#endasm
  x = 2;
}

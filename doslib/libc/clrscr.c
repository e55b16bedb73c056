/* Clearing the text screen, in the attribute of textcolor and
   textbackground. */

extern int _txattr;

/* Clears the whole screen and puts the cursor at (1, 1). */
clrscr()
{
  int w, h, a;
  w = _cols() - 1;
  h = _rows() - 1;
  a = _txattr;
#asm
 MOV DL,-2[BP]
 MOV DH,-4[BP]
 MOV BH,-6[BP]
 XOR CX,CX
 PUSH BP
 MOV AX,600H
 INT 10H
 POP BP
#endasm
  _setcur(0, 0);
}

/* Clears from the cursor to the end of its line; the cursor stays. */
clreol()
{
  int n, a;
  n = _cols() - (_getcur() & 255);
  a = _txattr;
#asm
 MOV CX,-2[BP]
 MOV BL,-4[BP]
 PUSH BP
 MOV AX,920H
 XOR BH,BH
 INT 10H
 POP BP
#endasm
}

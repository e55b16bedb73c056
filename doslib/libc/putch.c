/* Writing to the text screen through the BIOS (INT 10h, page 0), with the
   attribute of textcolor and textbackground, at the cursor. */

extern int _txattr;

/* The screen's width in characters (BIOS data 0040:004Ah). */
_cols()
{
#asm
 PUSH ES
 MOV AX,40H
 MOV ES,AX
 MOV BX,4AH
 MOV AX,ES:[BX]
 POP ES
#endasm
}

/* The screen's height in lines (BIOS data 0040:0084h, the last line's
   number; 25 where the BIOS does not keep it). */
_rows()
{
#asm
 PUSH ES
 MOV AX,40H
 MOV ES,AX
 MOV BX,84H
 MOV AL,ES:[BX]
 POP ES
 XOR AH,AH
 OR AL,AL
 JNE rowsok
 MOV AL,24
rowsok:
 INC AX
#endasm
}

/* The cursor: the line in the high byte, the column in the low one, from
   0. */
_getcur()
{
#asm
 PUSH BP
 MOV AH,3
 XOR BH,BH
 INT 10H
 POP BP
 MOV AX,DX
#endasm
}

/* Puts the cursor at column x, line y (from 0). */
_setcur(x, y) int x, y;
{
#asm
 MOV DL,6[BP]
 MOV DH,4[BP]
 PUSH BP
 MOV AH,2
 XOR BH,BH
 INT 10H
 POP BP
#endasm
}

/* Scrolls lines top to bottom (from 0) of the whole width up by one,
   the new line blank in attribute a. */
_scrollu(top, bottom, a) int top, bottom, a;
{
  int w;
  w = _cols() - 1;
#asm
 MOV CH,8[BP]
 XOR CL,CL
 MOV DH,6[BP]
 MOV DL,-2[BP]
 MOV BH,4[BP]
 PUSH BP
 MOV AX,601H
 INT 10H
 POP BP
#endasm
}

/* Writes c in attribute a at the cursor, which does not move. */
_putca(c, a) int c, a;
{
#asm
 MOV AL,6[BP]
 MOV BL,4[BP]
 PUSH BP
 MOV AH,9
 XOR BH,BH
 MOV CX,1
 INT 10H
 POP BP
#endasm
}

/* Writes c at the cursor and moves it on, to the next line after the last
   column; past the last line the screen scrolls up. As on the PC's text
   screen '\n' moves down a line only, '\15' (CR) back to the first column, '\b'
   one column back (not past the first); '\a' (7) is not shown. Gives c. */
putch(c) int c;
{
  int x, y, w, h, p;
  c = c & 255;
  p = _getcur();
  x = p & 255;
  y = (p >> 8) & 255;
  w = _cols();
  h = _rows();
  if (c == '\n') ++y;
  else if (c == '\15') x = 0;
  else if (c == '\b') { if (x > 0) --x; }
  else if (c != 7) {
    _putca(c, _txattr);
    if (++x >= w) { x = 0; ++y; }
  }
  if (y >= h) {
    _scrollu(0, h - 1, _txattr);
    y = h - 1;
  }
  _setcur(x, y);
  return c;
}

/* Writes the string with putch ('\n' does not go back to the first column:
   write "\15\n"). Gives the last character written, 0 for an empty string. */
cputs(s) char *s;
{
  int c;
  c = 0;
  while (*s) c = putch(*s++);
  return c;
}

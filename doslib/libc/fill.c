/* Lines and rectangles of mode 13h, cut to the screen (0-319, 0-199). */

/* The pixels x1 to x2 (either may be the larger) of line y in colour c. */
hline(x1, x2, y, c) int x1, x2, y, c;
{
  int t;
  if (x1 > x2) { t = x1; x1 = x2; x2 = t; }
  if (y < 0 || y >= 200 || x2 < 0 || x1 >= 320) return;
  if (x1 < 0) x1 = 0;
  if (x2 > 319) x2 = 319;
#asm
 PUSH DI
 PUSH ES
 MOV AX,6[BP]
 MOV BX,320
 MUL BX
 ADD AX,10[BP]
 MOV DI,AX
 MOV CX,8[BP]
 SUB CX,10[BP]
 INC CX
 MOV AL,4[BP]
 MOV DX,0A000H
 MOV ES,DX
 CLD
 REP STOSB
 POP ES
 POP DI
#endasm
}

/* The rectangle with the corners x1, y1 and x2, y2 (included), filled with
   colour c. */
fillrect(x1, y1, x2, y2, c) int x1, y1, x2, y2, c;
{
  int t;
  if (y1 > y2) { t = y1; y1 = y2; y2 = t; }
  if (y1 < 0) y1 = 0;
  if (y2 > 199) y2 = 199;
  while (y1 <= y2) hline(x1, x2, y1++, c);
}

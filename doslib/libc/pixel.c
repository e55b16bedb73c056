/* Pixels of mode 13h (A000:0000, 320 a line). */

/* Sets the pixel at column x (0-319), line y (0-199) to colour c (0-255);
   a place off the screen is ignored. */
putpixel(x, y, c) int x, y, c;
{
  if (x < 0 || x >= 320 || y < 0 || y >= 200) return;
#asm
 MOV AX,6[BP]
 MOV BX,320
 MUL BX
 ADD AX,8[BP]
 MOV BX,AX
 MOV AL,4[BP]
 PUSH ES
 MOV DX,0A000H
 MOV ES,DX
 MOV ES:[BX],AL
 POP ES
#endasm
}

/* The colour of the pixel at x, y; 0 for a place off the screen. */
getpixel(x, y) int x, y;
{
  if (x < 0 || x >= 320 || y < 0 || y >= 200) return 0;
#asm
 MOV AX,4[BP]
 MOV BX,320
 MUL BX
 ADD AX,6[BP]
 MOV BX,AX
 PUSH ES
 MOV DX,0A000H
 MOV ES,DX
 MOV AL,ES:[BX]
 XOR AH,AH
 POP ES
#endasm
}

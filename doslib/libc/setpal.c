/* Sets entry i (0-255) of the VGA's palette to red r, green g and blue b,
   each 0 to 63 (higher bits are ignored), through the DAC's ports 3C8h and
   3C9h. */
setpal(i, r, g, b) int i, r, g, b;
{
#asm
 MOV DX,3C8H
 MOV AL,10[BP]
 OUT DX,AL
 INC DX
 MOV AL,8[BP]
 AND AL,63
 OUT DX,AL
 MOV AL,6[BP]
 AND AL,63
 OUT DX,AL
 MOV AL,4[BP]
 AND AL,63
 OUT DX,AL
#endasm
}

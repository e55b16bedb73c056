/* The PC's speaker, through timer channel 2 (ports 42h, 43h and 61h). */

/* Sounds the tone of hz hertz until nosound; a frequency under 19 Hz,
   which the timer cannot make, is ignored. */
sound(hz) unsigned hz;
{
  if (hz < 19) return;
#asm
 MOV BX,4[BP]
 MOV DX,12H
 MOV AX,34DCH
 DIV BX
 MOV BX,AX
 MOV AL,0B6H
 OUT 43H,AL
 MOV AL,BL
 OUT 42H,AL
 MOV AL,BH
 OUT 42H,AL
 IN AL,61H
 OR AL,3
 OUT 61H,AL
#endasm
}

/* Silences the speaker. */
nosound()
{
#asm
 IN AL,61H
 AND AL,0FCH
 OUT 61H,AL
#endasm
}

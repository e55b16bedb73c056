/* Memory anywhere in the first megabyte, as segment and offset. */

/* The word at seg:off. */
peek(seg, off) unsigned seg, off;
{
#asm
 PUSH ES
 MOV ES,6[BP]
 MOV BX,4[BP]
 MOV AX,ES:[BX]
 POP ES
#endasm
}

/* The byte at seg:off, 0 to 255. */
peekb(seg, off) unsigned seg, off;
{
#asm
 PUSH ES
 MOV ES,6[BP]
 MOV BX,4[BP]
 MOV AL,ES:[BX]
 XOR AH,AH
 POP ES
#endasm
}

/* Writes the word v at seg:off. */
poke(seg, off, v) unsigned seg, off, v;
{
#asm
 PUSH ES
 MOV ES,8[BP]
 MOV BX,6[BP]
 MOV AX,4[BP]
 MOV ES:[BX],AX
 POP ES
#endasm
}

/* Writes the low byte of v at seg:off. */
pokeb(seg, off, v) unsigned seg, off, v;
{
#asm
 PUSH ES
 MOV ES,8[BP]
 MOV BX,6[BP]
 MOV AL,4[BP]
 MOV ES:[BX],AL
 POP ES
#endasm
}

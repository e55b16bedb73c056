/* The DOS clock and calendar. */

/* t[0] the hour (0-23), t[1] the minute, t[2] the second, t[3] the
   hundredth of a second (DOS function 2Ch); t needs 4 ints. */
gettime(t) int *t;
{
#asm
 MOV AH,2CH
 INT 21H
 MOV BX,4[BP]
 XOR AH,AH
 MOV AL,CH
 MOV [BX],AX
 MOV AL,CL
 MOV 2[BX],AX
 MOV AL,DH
 MOV 4[BX],AX
 MOV AL,DL
 MOV 6[BX],AX
#endasm
}

/* d[0] the year (1980-2099), d[1] the month (1-12), d[2] the day (1-31)
   (DOS function 2Ah); d needs 3 ints. */
getdate(d) int *d;
{
#asm
 MOV AH,2AH
 INT 21H
 MOV BX,4[BP]
 MOV [BX],CX
 XOR AH,AH
 MOV AL,DH
 MOV 2[BX],AX
 MOV AL,DL
 MOV 4[BX],AX
#endasm
}

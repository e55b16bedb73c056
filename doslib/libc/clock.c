/* The low word of the BIOS timer count: ticks since midnight, about 18.2 a
   second (CLOCKS_PER_SEC 18), read from the BIOS data area at 0040:006Ch; it
   wraps every hour and goes back to 0 at midnight. */
clock()
{
#asm
 PUSH ES
 MOV AX,40H
 MOV ES,AX
 MOV BX,6CH
 MOV AX,ES:[BX]
 POP ES
#endasm
}

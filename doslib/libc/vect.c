/* Interrupt vectors, as offset (v[0]) and segment (v[1]). A handler must
   be assembly (mivo's functions end with RET and expect DS to be the data
   segment): it keeps every register and ends with IRET or jumps on to the
   vector it replaced. The run-time puts INT 0 and INT 8 back at every end
   of the program, also when setvect changed them; any other vector the
   program sets it must put back before it ends. */

/* v[0] and v[1]: the vector of interrupt n (DOS function 35h). */
getvect(n, v) int n; int *v;
{
#asm
 PUSH ES
 MOV AL,6[BP]
 MOV AH,35H
 INT 21H
 MOV AX,BX
 MOV BX,4[BP]
 MOV [BX],AX
 MOV 2[BX],ES
 POP ES
#endasm
}

/* Points interrupt n at v[1]:v[0] (DOS function 25h). */
setvect(n, v) int n; int *v;
{
#asm
 MOV BX,4[BP]
 MOV AL,6[BP]
 MOV DX,[BX]
 PUSH DS
 MOV DS,2[BX]
 MOV AH,25H
 INT 21H
 POP DS
#endasm
}

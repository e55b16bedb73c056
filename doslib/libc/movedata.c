/* Copies n bytes from srcseg:srcoff to dstseg:dstoff, upwards (so a copy
   to a place a little above an overlapping source repeats its start);
   dataseg() is the segment of the program's own data. */
movedata(srcseg, srcoff, dstseg, dstoff, n) unsigned srcseg, srcoff, dstseg, dstoff, n;
{
#asm
 PUSH SI
 PUSH DI
 PUSH DS
 PUSH ES
 MOV CX,4[BP]
 MOV DI,6[BP]
 MOV ES,8[BP]
 MOV SI,10[BP]
 MOV DS,12[BP]
 CLD
 REP MOVSB
 POP ES
 POP DS
 POP DI
 POP SI
#endasm
}

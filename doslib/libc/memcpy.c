/* Copying memory; each gives d. The copies are the 8086's string moves (REP MOVSB),
   with SI, DI and ES kept for the caller and ES set to DS for the moves. */

/* Copies n bytes from s to d; the two blocks must not overlap. */
memcpy(d, s, n) char *d; char *s; unsigned n;
{
#asm
 PUSH SI
 PUSH DI
 PUSH ES
 PUSH DS
 POP ES
 MOV DI,8[BP]
 MOV SI,6[BP]
 MOV CX,4[BP]
 CLD
 REP MOVSB
 POP ES
 POP DI
 POP SI
 MOV AX,8[BP]
#endasm
}

/* Copies n bytes from s to d, also when the blocks overlap: from the end down when d lies
   above s. */
memmove(d, s, n) char *d; char *s; unsigned n;
{
#asm
 PUSH SI
 PUSH DI
 PUSH ES
 PUSH DS
 POP ES
 MOV DI,8[BP]
 MOV SI,6[BP]
 MOV CX,4[BP]
 CLD
 CMP DI,SI
 JBE mmvup
 JCXZ mmvup
 ADD DI,CX
 DEC DI
 ADD SI,CX
 DEC SI
 STD
mmvup:
 REP MOVSB
 CLD
 POP ES
 POP DI
 POP SI
 MOV AX,8[BP]
#endasm
}

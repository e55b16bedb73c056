/* Software interrupts with the registers in an int array (dos.h names the
   indexes): AX BX CX DX SI DI are given to the interrupt from in[] and come
   back in out[], with out[CFLAG] the carry flag (0 or 1) and out[FLAGS] the
   whole flags word; in and out may be the same array, of 8 ints. DS and ES
   stay those of the program (the data segment); BP, SI and DI are kept. */

/* Calls interrupt intno (0-255: the low byte is taken) as the INT
   instruction does, through its vector; gives out[AX]. The way back is
   the frame an INT leaves: the flags, CS and (by the CALL of i86go) the
   offset after that CALL, where the registers are stored; i86go jumps to
   the vector with RETF. The interrupt starts with the carry clear, so that
   one that leaves the flags alone gives out[CFLAG] 0. */
int86(intno, in, out) int intno; int *in; int *out;
{
#asm
 PUSH BP
 PUSH SI
 PUSH DI
 PUSH DS
 PUSH ES
 MOV BX,6[BP]
 MOV CX,4[BX]
 MOV DX,6[BX]
 MOV SI,8[BX]
 MOV DI,10[BX]
 CLC
 PUSHF
 PUSH CS
 CALL i86go
 PUSHF
 PUSH BX
 MOV BP,SP
 MOV BP,12[BP]
 PUSH SS
 POP DS
 MOV BX,4[BP]
 MOV [BX],AX
 MOV 4[BX],CX
 MOV 6[BX],DX
 MOV 8[BX],SI
 MOV 10[BX],DI
 POP AX
 MOV 2[BX],AX
 POP AX
 MOV 14[BX],AX
 AND AX,1
 MOV 12[BX],AX
 POP ES
 POP DS
 POP DI
 POP SI
 POP BP
 MOV AX,[BX]
 JMP SHORT i86end
i86go:
 XOR AX,AX
 MOV ES,AX
 MOV BX,8[BP]
 AND BX,0FFH
 SHL BX,1
 SHL BX,1
 PUSH WORD PTR ES:2[BX]
 PUSH WORD PTR ES:[BX]
 MOV ES,-10[BP]
 MOV BX,6[BP]
 MOV AX,[BX]
 MOV BX,2[BX]
 CLI
 RETF
i86end:
#endasm
}

/* A DOS call: int86(0x21, in, out). */
intdos(in, out) int *in; int *out;
{
  return int86(33, in, out);
}

/* #asm blocks: a whole function written in assembly at the top level, and a
   block inside a function between two statements. The top-level block finds
   the data segment open (after counter) and leaves it open again. triple is
   called before any declaration, so the end of the output names it external
   too; the definition in the same file is what that name refers to. */
int counter;

#asm
DATA ENDS
CODE SEGMENT PUBLIC
ASSUME CS:CODE, SS:DATA, DS:DATA
PUBLIC _triple
; triple(x): 3 * x, written by hand
_triple:
 PUSH BP
 MOV BP,SP
 MOV AX,4[BP]
 MOV BX,AX
 SHL AX,1
 ADD AX,BX
 POP BP
 RET
CODE ENDS
DATA SEGMENT PUBLIC
#endasm

main()
{
  counter = 5;
#asm
 MOV AX,_counter
 ADD AX,AX
 MOV _counter,AX
 INC WORD PTR _counter
#endasm
  printf("%d %d\n", counter, triple(14));
}

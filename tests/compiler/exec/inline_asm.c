/* #asm blocks: a whole function written in assembly at the top level, and a
   block inside a function between two statements. The top-level block finds
   the data segment open (after counter) and leaves it open again. triple is
   called before any declaration, so the end of the output names it external
   too; the definition in the same file is what that name refers to. bias is
   a word of the code segment, which the code reads through CS. */
int counter;

#asm
DATA ENDS
CODE SEGMENT PUBLIC
ASSUME CS:CODE, SS:DATA, DS:DATA
PUBLIC _triple
; triple(x): 3 * x + bias, written by hand
bias DW 100
_triple:
 PUSH BP
 MOV BP,SP
 MOV AX,4[BP]
 MOV BX,AX
 SHL AX,1
 ADD AX,BX
 ADD AX,bias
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

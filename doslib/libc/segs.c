/* The program's own segments, for the far calls of dos.h. */

/* The code segment: with a function's name as offset, the far address of
   that function (for setvect). */
codeseg()
{
#asm
 MOV AX,CS
#endasm
}

/* The data segment: with a global's or a local's address as offset, its
   far address (for movedata). */
dataseg()
{
#asm
 MOV AX,DS
#endasm
}

/* The segment of the program's PSP (DOS function 62h): its command tail at
   offset 80h, the segment of its environment in the word at 2Ch. */
getpsp()
{
#asm
 MOV AH,62H
 INT 21H
 MOV AX,BX
#endasm
}

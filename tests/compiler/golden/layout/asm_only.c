/*
 * Two assembly blocks with no C code around them.
 */
#asm
 MOV AX,1 ; kept as written
	NOP
#endasm
#asm
HERE:
#endasm

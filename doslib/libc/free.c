/* Giving a block back to the heap (see malloc.c). */
#asm
 EXTRN __hpput:NEAR
#endasm

/* Gives a block from malloc back, joined with the free blocks on either side
   of it; free(0) does nothing. */
free(p) char *p;
{
#asm
 MOV BX,4[BP]
 OR BX,BX
 JZ @@frend
 PUSH SI
 PUSH DI
 DEC BX
 DEC BX
 MOV AX,[BX]
 MOV DX,AX
 AND DL,0FCH             ; DX: the size of the free block at BX
 MOV SI,BX
 ADD SI,DX
 TEST BYTE PTR [SI],1
 JNZ @@frnext
 ADD DX,[SI]             ; the block after is free: out of its list, joined
 MOV DI,4[SI]
 MOV SI,2[SI]
 MOV [DI],SI
 OR SI,SI
 JZ @@frnext
 MOV 4[SI],DI
@@frnext:
 TEST AL,2
 JZ @@frput
 SUB BX,-2[BX]           ; the block before is free: out of its list, joined
 ADD DX,[BX]
 MOV DI,4[BX]
 MOV SI,2[BX]
 MOV [DI],SI
 OR SI,SI
 JZ @@frput
 MOV 4[SI],DI
@@frput:
 JMP __hpput             ; into its list; pops DI and SI
@@frend:
#endasm
}

/* malloc and free over the memory between the data and the stack. The heap
   is a row of blocks from _heapbot to _heaptop, each led by a word holding
   its size in bytes (header included, always even) with bit 0 set while the
   block is in use. No block below _heaplow is free, so malloc looks for a
   free block from there: a program that frees nothing finds its block at
   once, however many it has. */
#asm
 EXTRN _sbrk:NEAR
#endasm

char *_heapbot;
char *_heaptop;
char *_heaplow;

/* A block of at least n bytes, or 0 when the memory is used up: the first
   free block that is large enough (joined with the free blocks that follow
   it, and split when 4 bytes or more are left over), else a new block at the
   heap's end. */
malloc(n) unsigned n;
{
#asm
 XOR AX,AX
 MOV DX,4[BP]
 CMP DX,65000
 JBE @@mlsize
 JMP @@mlend
@@mlsize:
 ADD DX,3
 AND DL,0FEH             ; the block's size: n, the header, even
 PUSH SI
 PUSH DI
 CMP __heapbot,AX
 JNE @@mlstart
 PUSH DX
 PUSH AX
 MOV CL,1
 CALL _sbrk
 POP BX
 POP DX
 MOV __heapbot,AX
 MOV __heaptop,AX
 MOV __heaplow,AX
@@mlstart:
 MOV SI,__heaplow        ; the block looked at
 XOR DI,DI               ; the first free block passed, 0 for none
@@mlscan:
 CMP SI,__heaptop
 JAE @@mlgrow
 MOV AX,[SI]
 TEST AL,1
 JZ @@mljoin
 DEC AX
 ADD SI,AX
 JMP SHORT @@mlscan
@@mljoin:
 MOV BX,SI
 ADD BX,AX
 CMP BX,__heaptop
 JAE @@mljoined
 TEST BYTE PTR [BX],1
 JNZ @@mljoined
 ADD AX,[BX]
 JMP SHORT @@mljoin
@@mljoined:
 MOV [SI],AX
 CMP AX,DX
 JAE @@mltake
 OR DI,DI
 JNZ @@mlpass
 MOV DI,SI
@@mlpass:
 ADD SI,AX
 JMP SHORT @@mlscan
@@mltake:
 MOV CX,AX
 SUB CX,DX
 CMP CX,4
 JB @@mlwhole
 MOV BX,SI
 ADD BX,DX
 MOV [BX],CX             ; the rest, a free block
 MOV AX,DX
@@mlwhole:
 OR DI,DI
 JNZ @@mlhint
 MOV DI,SI
 ADD DI,AX
@@mlhint:
 MOV __heaplow,DI
 INC AX
 MOV [SI],AX
 LEA AX,2[SI]
 JMP SHORT @@mldone
@@mlgrow:
 OR DI,DI
 JNZ @@mlghint
 MOV DI,__heaptop
@@mlghint:
 MOV __heaplow,DI
 PUSH DX
 PUSH DX
 MOV CL,1
 CALL _sbrk
 ADD SP,2
 POP DX
 CMP AX,-1
 JE @@mlnone
 MOV BX,AX
 ADD AX,DX
 MOV __heaptop,AX
 INC DX
 MOV [BX],DX
 LEA AX,2[BX]
 JMP SHORT @@mldone
@@mlnone:
 XOR AX,AX
@@mldone:
 POP DI
 POP SI
@@mlend:
#endasm
}

/* Gives a block from malloc back; free(0) does nothing. */
free(p) char *p;
{
#asm
 MOV BX,4[BP]
 OR BX,BX
 JZ @@frend
 DEC BX
 DEC BX
 AND BYTE PTR [BX],0FEH
 CMP BX,__heaplow
 JAE @@frend
 MOV __heaplow,BX
@@frend:
#endasm
}

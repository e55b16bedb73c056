/* malloc and free over the memory between the data and the stack, each in a
   time that does not grow with the number of blocks.

   The heap is a row of blocks, each led by a header word: its size in bytes
   (header included, a multiple of 4, at least 8), bit 0 set while the block
   is in use, bit 1 set while the block just before it is free. A free block
   holds, after its header, the next free block of its list (0 at the end) and
   the address of the word that points to it (a list head or the next field
   of the block before it in the list); its last word repeats its size. So
   free finds both neighbours at once and joins them: no two free blocks lie
   side by side. The row ends with a header of size 0 in use at _heaptop,
   whose bit 1 tells whether the last block is free; the heap grows from there
   with sbrk, by what the last block lacks when that one is free.

   Free blocks are kept in 13 lists by their size's power of two: list c holds
   the sizes from 8 << c to (16 << c) - 4. malloc looks at the first 4 blocks
   of the list of its size, then takes the first block of the next non-empty
   list above (which surely fits), and gives the rest back as a free block
   when 8 bytes or more are left over. _heaphi bounds that scan: no list from
   it on (a byte offset into _heapfl) holds a block. */
#asm
 EXTRN _sbrk:NEAR
#endasm

char *_heaptop;
int _heapfl[13];
unsigned _heaphi;

/* A block of at least n bytes, or 0 when the memory is used up. */
malloc(n) unsigned n;
{
#asm
 XOR AX,AX
 MOV DX,4[BP]
 CMP DX,65000
 JBE @@mlsize
 JMP @@mlend
@@mlsize:
 ADD DX,5
 AND DL,0FCH             ; the block's size: n and the header, a multiple of 4
 CMP DX,8
 JAE @@mlmin
 MOV DX,8
@@mlmin:
 PUSH SI
 PUSH DI
 CMP __heaptop,AX
 JNE @@mlstart
 PUSH DX                 ; the first call: the end header at an even address
 PUSH AX
 MOV CL,1
 CALL _sbrk
 POP BX
 AND AX,1
 INC AX
 INC AX
 PUSH AX
 MOV CL,1
 CALL _sbrk
 POP BX
 POP DX
 CMP AX,-1
 JNE @@mlinit
 JMP @@mlnone
@@mlinit:
 INC AX
 AND AL,0FEH
 MOV BX,AX
 MOV WORD PTR [BX],1
 MOV __heaptop,AX
@@mlstart:
 XOR BX,BX               ; BX: the list of the size, 2 bytes per list
 MOV AX,DX
 MOV CL,4
 SHR AX,CL
 JZ @@mlcls
@@mlclsl:
 INC BX
 INC BX
 SHR AX,1
 JNZ @@mlclsl
@@mlcls:
 MOV DI,BX
 MOV SI,__heapfl[BX]
 MOV CX,4
@@mlown:
 OR SI,SI
 JZ @@mlup
 CMP [SI],DX
 JAE @@mltake
 MOV SI,2[SI]
 LOOP @@mlown
@@mlup:
 INC BX
 INC BX
 CMP BX,__heaphi
 JAE @@mlgrow
 MOV SI,__heapfl[BX]
 OR SI,SI
 JZ @@mlup
@@mltake:
 MOV BX,2[SI]            ; SI out of its list
 MOV DI,4[SI]
 MOV [DI],BX
 OR BX,BX
 JZ @@mlunl
 MOV 4[BX],DI
@@mlunl:
 MOV AX,[SI]
 SUB AX,DX
 CMP AX,8
 JAE @@mlsplit
 ADD AX,DX               ; the whole block: the one after it is no longer
 MOV BX,SI               ; after a free one
 ADD BX,AX
 AND BYTE PTR [BX],0FDH
 JMP SHORT @@mluse
@@mlsplit:
 MOV DI,SI               ; the rest, AX bytes at DI, a free block in its list
 ADD DI,DX
 MOV [DI],AX
 MOV BX,DI
 ADD BX,AX
 MOV -2[BX],AX
 XOR BX,BX
 MOV CL,4
 SHR AX,CL
 JZ @@mlrcls
@@mlrclsl:
 INC BX
 INC BX
 SHR AX,1
 JNZ @@mlrclsl
@@mlrcls:
 MOV AX,__heapfl[BX]
 MOV 2[DI],AX
 LEA CX,__heapfl[BX]
 MOV 4[DI],CX
 MOV __heapfl[BX],DI
 OR AX,AX
 JZ @@mlrfst
 XCHG AX,BX
 LEA CX,2[DI]
 MOV 4[BX],CX
 XCHG AX,BX
@@mlrfst:
 INC BX
 INC BX
 CMP BX,__heaphi
 JBE @@mlrhi
 MOV __heaphi,BX
@@mlrhi:
 MOV AX,DX
@@mluse:
 INC AX
 MOV [SI],AX
 LEA AX,2[SI]
 JMP SHORT @@mldone
@@mlgrow:
 INC DI                  ; no list above the size's holds a block
 INC DI
 CMP DI,__heaphi
 JAE @@mlhi
 MOV __heaphi,DI
@@mlhi:
 MOV BX,__heaptop
 MOV AX,DX
 TEST BYTE PTR [BX],2
 JZ @@mlnew
 SUB AX,-2[BX]           ; the last block is free: what it lacks
 JA @@mlnew
 MOV SI,BX
 SUB SI,-2[BX]
 JMP @@mltake
@@mlnew:
 PUSH DX
 PUSH AX
 MOV CL,1
 CALL _sbrk
 POP BX
 POP DX
 CMP AX,-1
 JE @@mlnone
 MOV BX,__heaptop
 MOV SI,BX
 TEST BYTE PTR [BX],2
 JZ @@mlput
 SUB SI,-2[BX]           ; the free last block, grown to DX bytes, taken whole
 MOV [SI],DX
 MOV BX,SI
 ADD BX,DX
 MOV WORD PTR [BX],3
 MOV __heaptop,BX
 JMP @@mltake
@@mlput:
 ADD BX,DX
 MOV WORD PTR [BX],1
 MOV __heaptop,BX
 MOV AX,DX
 INC AX
 MOV [SI],AX
 LEA AX,2[SI]
 JMP SHORT @@mldone
@@mlnone:
 XOR AX,AX
@@mldone:
 POP DI
 POP SI
@@mlend:
#endasm
}

/* Gives a block from malloc back, joined with the free blocks on either side
   of it; free(0) does nothing. */
free(p) char *p;
{
#asm
 MOV BX,4[BP]
 OR BX,BX
 JNZ @@frgo
 JMP @@frend
@@frgo:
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
 JZ @@frprev
 SUB BX,-2[BX]           ; the block before is free: out of its list, joined
 ADD DX,[BX]
 MOV DI,4[BX]
 MOV SI,2[BX]
 MOV [DI],SI
 OR SI,SI
 JZ @@frprev
 MOV 4[SI],DI
@@frprev:
 MOV [BX],DX
 MOV SI,BX
 ADD SI,DX
 MOV -2[SI],DX
 OR BYTE PTR [SI],2
 XOR DI,DI               ; into the list of its size
 MOV AX,DX
 MOV CL,4
 SHR AX,CL
 JZ @@frcls
@@frclsl:
 INC DI
 INC DI
 SHR AX,1
 JNZ @@frclsl
@@frcls:
 MOV AX,__heapfl[DI]
 MOV 2[BX],AX
 LEA CX,__heapfl[DI]
 MOV 4[BX],CX
 MOV __heapfl[DI],BX
 OR AX,AX
 JZ @@frfst
 MOV SI,AX
 LEA CX,2[BX]
 MOV 4[SI],CX
@@frfst:
 INC DI
 INC DI
 CMP DI,__heaphi
 JBE @@frhi
 MOV __heaphi,DI
@@frhi:
 POP DI
 POP SI
@@frend:
#endasm
}

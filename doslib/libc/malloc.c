/* malloc and free over the memory between the data and the stack, each in a
   time that does not grow with the number of blocks.

   The heap is a row of blocks, each led by a header word: its size in bytes
   (header included, a multiple of 4, at least 8), bit 0 set while the block
   is in use, bit 1 set while the block just before it is free. A free block
   holds, after its header, the next free block of its list (0 at the end) and
   the address of the word that points to it (a list head or the next field
   of the block before it in the list); its last word repeats its size. So
   free finds both neighbours at once and joins them: no two free blocks lie
   side by side. The row ends with a header of size 0 in use at _heaptop (0
   until the first block), whose bit 1 tells whether the last block is free;
   the heap grows from there with sbrk, by what the last block lacks when that
   one is free.

   Free blocks are kept in 13 lists by their size's power of two: list c holds
   the sizes from 8 << c to (16 << c) - 4. malloc looks at the first 4 blocks
   of the list of its size, then takes the first block of the next non-empty
   list above (which surely fits), and gives the rest back as a free block
   when 8 bytes or more are left over. _heaphi bounds that scan: no list from
   it on (a byte offset into _heapfl) has held a block. free is in free.c, so
   that a program that never gives a block back (hello's stream buffer) does
   not carry it; it ends in __hpput here. */
#asm
 EXTRN _sbrk:NEAR
 PUBLIC __hpput
#endasm

char *_heaptop;
int _heapfl[13];
unsigned _heaphi;

/* A block of at least n bytes, or 0 when the memory is used up. */
malloc(n) unsigned n;
{
#asm
 MOV DX,4[BP]
 ADD DX,5                ; the block's size: n and the header, a multiple of 4
 JNC @@mlsize
 XOR AX,AX               ; n > 65530 (no block above 65000 bytes can be had)
 POP BP
 RET
@@mlsize:
 AND DL,0FCH
 CMP DX,8
 JAE @@mlmin
 MOV DX,8
@@mlmin:
 PUSH SI
 PUSH DI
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
 MOV BX,SI
 MOV AX,[SI]
 SUB AX,DX
 CMP AX,8
 JAE @@mlsplit
 ADD BX,[SI]             ; the whole block: the one after it is no longer
 AND BYTE PTR [BX],0FDH  ; after a free one
 INC WORD PTR [SI]
 JMP SHORT @@mlres
@@mlgrow:
 MOV AX,DX
 MOV BX,__heaptop
 OR BX,BX
 JNZ @@mlold
 INC AX                  ; the first block: its end header too
 INC AX
 JMP SHORT @@mlnew
@@mlold:
 TEST BYTE PTR [BX],2
 JZ @@mlnew
 SUB AX,-2[BX]           ; the last block is free: what it lacks
 JA @@mlnew
 MOV SI,BX
 SUB SI,-2[BX]
 JMP SHORT @@mltake
@@mlnew:
 PUSH DX
 PUSH AX
 MOV CL,1
 CALL _sbrk
 POP BX
 POP DX
 CMP AX,-1
 JE @@mlnone
 MOV SI,__heaptop        ; the new block at the end header, or at the free
 MOV BX,1                ; last block, which then grows to DX bytes; BX:
 OR SI,SI                ; the new end header
 JZ @@mlfst
 MOV BX,[SI]
 TEST BL,2
 JZ @@mlput
 SUB SI,-2[SI]
 JMP SHORT @@mlput
@@mlfst:
 XCHG AX,SI
@@mlput:
 MOV [SI],DX
 ADD SI,DX
 MOV [SI],BX
 MOV __heaptop,SI
 SUB SI,DX
 TEST BL,2
 JZ @@mlused
 JMP @@mltake
@@mlused:
 INC WORD PTR [SI]
@@mlres:
 LEA AX,2[SI]
 JMP SHORT @@mldone
@@mlnone:
 XOR AX,AX
 JMP SHORT @@mldone
@@mlsplit:
 ADD BX,DX               ; the rest, AX bytes at BX, goes into its list
 MOV CX,DX
 INC CX
 MOV [SI],CX
 MOV DX,AX
 LEA AX,2[SI]
; BX: a free block of DX bytes between blocks in use, into the list of its
; size; AX is kept. free comes here too, with SI and DI pushed as here.
__hpput:
 MOV [BX],DX
 MOV SI,BX
 ADD SI,DX
 MOV -2[SI],DX
 OR BYTE PTR [SI],2
 XOR DI,DI
 MOV SI,DX
 MOV CL,4
 SHR SI,CL
 JZ @@hpcls
@@hpclsl:
 INC DI
 INC DI
 SHR SI,1
 JNZ @@hpclsl
@@hpcls:
 MOV SI,__heapfl[DI]
 MOV 2[BX],SI
 LEA CX,__heapfl[DI]
 MOV 4[BX],CX
 MOV __heapfl[DI],BX
 OR SI,SI
 JZ @@hpfst
 LEA CX,2[BX]
 MOV 4[SI],CX
@@hpfst:
 INC DI
 INC DI
 CMP DI,__heaphi
 JBE @@mldone
 MOV __heaphi,DI
@@mldone:
 POP DI
 POP SI
#endasm
}

/* Changes the block p (from malloc) to hold n bytes, keeping its contents up
   to the smaller of the two sizes; gives its new address, which may be the
   old one, or 0 when the memory is used up (p then stays as it was).
   realloc(0, n) is malloc(n); realloc(p, 0) frees p and gives 0. The block
   shrinks where it lies, and grows there when the block after it is free and
   large enough; otherwise its contents move to a new block. */
#asm
 EXTRN _sbrk:NEAR
#endasm

extern char *_heaptop;

realloc(p, n) char *p; unsigned n;
{
  char *q;
  unsigned *h;
  unsigned old;
  if (p == 0) return malloc(n);
  if (n == 0) {
    free(p);
    return 0;
  }
  if (n > 65000) return 0;
  if (_hpsize(p, n)) return p;
  h = p - 2;
  old = (*h & ~3) - 2;
  q = malloc(n);
  if (q == 0) return 0;
  memcpy(q, p, old);
  free(p);
  return q;
}

/* Changes the block p (from malloc) to hold n bytes (0 < n <= 65000) where it
   lies: it grows into the free block after it, and at the heap's end with
   sbrk; what is left over, 8 bytes or more, goes back as a free block. Gives
   1, or 0 when the block cannot grow there (it is then unchanged). */
_hpsize(p, n) char *p; unsigned n;
{
#asm
 MOV DX,4[BP]            ; n (the arguments are pushed left to right)
 ADD DX,5
 AND DL,0FCH             ; the block's size, as in malloc
 CMP DX,8
 JAE @@hsmin
 MOV DX,8
@@hsmin:
 PUSH SI
 PUSH DI
 MOV BX,6[BP]            ; p
 DEC BX
 DEC BX
 MOV AX,[BX]
 AND AL,0FCH
 CMP AX,DX
 JAE @@hsfit
 MOV SI,BX               ; SI: the block after it
 ADD SI,AX
 MOV CX,AX               ; CX: its size with that block's when that is free
 TEST BYTE PTR [SI],1
 JNZ @@hsused
 ADD CX,[SI]
@@hsused:
 CMP CX,DX
 JAE @@hsjoin
 MOV DI,BX               ; too small: it grows only at the heap's end
 ADD DI,CX
 CMP DI,__heaptop
 JNE @@hsno
 PUSH BX
 PUSH DX
 SUB DX,CX
 PUSH DX
 MOV CL,1
 CALL _sbrk
 POP DX
 POP DX
 POP BX
 CMP AX,-1
 JE @@hsno
 TEST BYTE PTR [SI],1
 JNZ @@hslast
 MOV DI,4[SI]            ; the free last block: out of its list
 MOV SI,2[SI]
 MOV [DI],SI
 OR SI,SI
 JZ @@hslast
 MOV 4[SI],DI
@@hslast:
 MOV SI,BX
 ADD SI,DX
 MOV WORD PTR [SI],1
 MOV __heaptop,SI
 MOV AX,DX
 JMP SHORT @@hsset
@@hsjoin:
 MOV DI,4[SI]            ; the free block after it: out of its list, joined
 MOV SI,2[SI]
 MOV [DI],SI
 OR SI,SI
 JZ @@hsunl
 MOV 4[SI],DI
@@hsunl:
 MOV AX,CX
 MOV SI,BX
 ADD SI,AX
 AND BYTE PTR [SI],0FDH
@@hsset:
 MOV CX,[BX]
 AND CX,3
 OR CX,AX
 MOV [BX],CX
@@hsfit:
 SUB AX,DX               ; AX: what the block has over DX bytes
 CMP AX,8
 JB @@hsyes
 MOV CX,[BX]
 AND CX,3
 OR CX,DX
 MOV [BX],CX
 ADD BX,DX               ; the rest: a block in use, then given back
 INC AX
 MOV [BX],AX
 INC BX
 INC BX
 PUSH BX
 MOV CL,1
 CALL _free
 POP BX
@@hsyes:
 MOV AX,1
 JMP SHORT @@hsend
@@hsno:
 XOR AX,AX
@@hsend:
 POP DI
 POP SI
#endasm
}

/* The formatting engine of the printf family, written for the 8086. A front
   end sets _fput to its sink and calls _doprnt with the format and the
   address of the first argument after it. Arguments are pushed from left to
   right, one word each, so each later argument lies one word lower: ap[0],
   ap[-1], ...

   The output goes to the sink in runs, not characters: the literal text up
   to each % and each part of a converted field (its padding, its prefix, its
   zeros, its digits or characters) are gathered in a staging area of 80
   bytes in the frame, which goes to the sink when it is full and at the end;
   a run as long as the area goes to the sink as it is. So the sink sees the
   bytes of one call in their order, all of them before _doprnt returns
   (nothing else writes in between, so a stream's output, its "\n" and its
   flushes stay where byte-by-byte output would put them). The sink is
   reached with a near CALL and takes its run in registers: AX the address,
   DX the length (1 or more), with ES = DS and the direction flag clear; it
   may change AX, BX, CX, DX and the flags and keeps SI, DI, BP and ES. It
   is written in assembly (printf.c's stream sink, sprintf.c's string sink),
   since compiled code cannot take arguments in registers. */

int _fput;
int _pcount;

/* Formats to _fput and gives the number of characters written.
   Conversions: %d %i %u %x %X %o %c %s %p %%; flags - + space # 0; a width
   and a precision, each a number or * (taken from the next argument; a
   negative width means -, a negative precision none); the length letters h
   and l are accepted and ignored (every argument is one 16-bit word). The
   precision gives the least number of digits of an integer (.0 with the value
   0 gives no digits) and the most characters of a string. %p writes the
   address as four upper-case hexadecimal digits. %% writes % (what stands
   between its two % is read, a * there takes its argument, and none of it
   has an effect). An unknown conversion is
   written as it stands (from its % to its letter) and takes no argument,
   also none that a * in it would have taken; a % at the end of the format
   writes nothing. The digits come from one DIV per digit (the quotient and
   the remainder together).

   The frame, below BP: -2 flags (1 left, 2 plus, 4 space, 8 alternative
   form, 16 zero fill), -4 width (then the padding), -6 precision (-1 none),
   -8 the conversion letter, -12 the length of the prefix, -14 and -13 its
   characters, -16 the % of the conversion, -18 ap at it, -20 the zeros,
   -22 the length of the digits or string, -30 to -23 the digits (ending
   at -22), -32 what turns a digit past 9 into a letter (39 lower, 7 upper
   case), -34 the number of bytes in the staging area, -114 to -35 the
   staging area (80 bytes). ap itself is the argument word at 4[BP]; SI
   walks the format. */
_doprnt(f, ap) char *f; int *ap;
{
#asm
 SUB SP,114
 PUSH SI
 PUSH DI
 PUSH ES
 PUSH DS
 POP ES
 CLD
 MOV __pcount,0
 MOV WORD PTR -34[BP],0
 MOV SI,6[BP]
; literal text: up to the next % or the end of the format
@@dplit:
 MOV DX,SI
@@dpscan:
 LODSB
 CMP AL,37               ; '%'
 JA @@dpscan
 JE @@dpcent
 OR AL,AL
 JNZ @@dpscan
 MOV AX,DX
 MOV CX,SI
 DEC CX
 SUB CX,AX
 CALL @@dpemit
 JMP @@dpend
@@dpcent:
 MOV AX,DX
 MOV CX,SI
 DEC CX
 SUB CX,AX
 CALL @@dpemit
 MOV AX,SI
 DEC AX
 MOV -16[BP],AX
 MOV AX,4[BP]
 MOV -18[BP],AX
 XOR BX,BX
@@dpflag:
 LODSB
 CMP AL,48               ; '0', the flag above the others
 JA @@dpwid
 CMP AL,45               ; '-'
 JNE @@dpfl1
 OR BL,1
 JMP @@dpflag
@@dpfl1:
 CMP AL,43               ; '+'
 JNE @@dpfl2
 OR BL,2
 JMP @@dpflag
@@dpfl2:
 CMP AL,32               ; ' '
 JNE @@dpfl3
 OR BL,4
 JMP @@dpflag
@@dpfl3:
 CMP AL,35               ; '#'
 JNE @@dpfl4
 OR BL,8
 JMP @@dpflag
@@dpfl4:
 CMP AL,48               ; '0'
 JNE @@dpwid
 OR BL,16
 JMP @@dpflag
; the width: digits or *
@@dpwid:
 XOR DX,DX
 CMP AL,42               ; '*'
 JNE @@dpwnum
 CALL @@dparg
 MOV DX,AX
 OR DX,DX
 JNS @@dpwst
 OR BL,1
 NEG DX
@@dpwst:
 LODSB
 JMP @@dpprec
@@dpwnum:
 CALL @@dpdigits
; the precision: . and digits or *
@@dpprec:
 MOV -4[BP],DX
 MOV DX,-1
 CMP AL,46               ; '.'
 JNE @@dpplen
 XOR DX,DX
 LODSB
 CMP AL,42               ; '*'
 JNE @@dppnum
 CALL @@dparg
 MOV DX,AX
 OR DX,DX
 JNS @@dppst
 MOV DX,-1
@@dppst:
 LODSB
 JMP @@dpplen
@@dppnum:
 CALL @@dpdigits
@@dpplen:
 MOV -6[BP],DX
; the length letters h and l
@@dplen:
 CMP AL,104              ; 'h'
 JE @@dplnext
 CMP AL,108              ; 'l'
 JNE @@dpconv
@@dplnext:
 LODSB
 JMP @@dplen
; the conversion letter
@@dpconv:
 MOV -2[BP],BX
 OR AL,AL
 JNZ @@dpc1
 JMP @@dpend
@@dpc1:
 MOV -8[BP],AL
 MOV WORD PTR -12[BP],0
 MOV BYTE PTR -32[BP],39
 MOV CX,10
 CMP AL,100              ; 'd'
 JE @@dpsgn
 CMP AL,105              ; 'i'
 JE @@dpsgn
 CMP AL,117              ; 'u'
 JE @@dpuns
 MOV CL,16
 CMP AL,120              ; 'x'
 JE @@dphex
 CMP AL,88               ; 'X'
 JE @@dphexu
 CMP AL,112              ; 'p'
 JE @@dpptr
 MOV CL,8
 CMP AL,111              ; 'o'
 JE @@dpuns
 JMP @@dpother
@@dpptr:
 MOV BYTE PTR -32[BP],7
 MOV WORD PTR -6[BP],4
@@dpuns:
 CALL @@dparg
 JMP @@dpnum
@@dpsgn:
 CALL @@dparg
 OR AX,AX
 JNS @@dpsg1
 NEG AX
 MOV BYTE PTR -14[BP],45 ; '-'
 JMP @@dpsg3
@@dpsg1:
 TEST BL,2
 JZ @@dpsg2
 MOV BYTE PTR -14[BP],43 ; '+'
 JMP @@dpsg3
@@dpsg2:
 TEST BL,4
 JZ @@dpnum
 MOV BYTE PTR -14[BP],32 ; ' '
@@dpsg3:
 MOV BYTE PTR -12[BP],1
 JMP @@dpnum
@@dphexu:
 MOV BYTE PTR -32[BP],7
@@dphex:
 CALL @@dparg
 TEST BL,8
 JZ @@dpnum
 OR AX,AX
 JZ @@dpnum
 MOV BYTE PTR -14[BP],48 ; '0'
 MOV DL,-8[BP]
 MOV -13[BP],DL
 MOV BYTE PTR -12[BP],2
; the digits of AX in base CX, from the last one down
@@dpnum:
 LEA DI,-22[BP]
 CMP WORD PTR -6[BP],0
 JNE @@dpdig
 OR AX,AX
 JZ @@dpdend
@@dpdig:
 XOR DX,DX
 DIV CX
 ADD DL,48
 CMP DL,57
 JBE @@dpd1
 ADD DL,-32[BP]
@@dpd1:
 DEC DI
 MOV [DI],DL
 OR AX,AX
 JNZ @@dpdig
@@dpdend:
 LEA CX,-22[BP]
 SUB CX,DI
; the zeros: to the precision; one more for %#o unless it starts with 0;
; to the width with the 0 flag, without - and without a precision
 XOR DX,DX
 MOV AX,-6[BP]
 CMP AX,CX
 JLE @@dpz1
 SUB AX,CX
 MOV DX,AX
@@dpz1:
 CMP BYTE PTR -8[BP],111 ; 'o'
 JNE @@dpz2
 TEST BYTE PTR -2[BP],8
 JZ @@dpz2
 OR DX,DX
 JNZ @@dpz2
 JCXZ @@dpz1a
 CMP BYTE PTR [DI],48
 JE @@dpz2
@@dpz1a:
 INC DX
@@dpz2:
 MOV AL,-2[BP]
 AND AL,17
 CMP AL,16
 JNE @@dpz3
 CMP WORD PTR -6[BP],0
 JGE @@dpz3
 MOV AX,-12[BP]
 ADD AX,DX
 ADD AX,CX
 CMP -4[BP],AX
 JLE @@dpz3
 MOV DX,-4[BP]
 SUB DX,-12[BP]
 SUB DX,CX
@@dpz3:
 MOV -20[BP],DX
 JMP @@dpfield
@@dpf0:
 MOV WORD PTR -20[BP],0
; the field: DI the digits or characters, CX their number
@@dpfield:
 MOV -22[BP],CX
 MOV AX,-4[BP]
 SUB AX,-12[BP]
 SUB AX,-20[BP]
 SUB AX,CX
 MOV -4[BP],AX
 TEST BYTE PTR -2[BP],1
 JNZ @@dpf1
 MOV CX,AX
 MOV AL,32
 CALL @@dppad
@@dpf1:
 MOV CX,-12[BP]
 JCXZ @@dpf3
 LEA AX,-14[BP]
 CALL @@dpemit
@@dpf3:
 MOV CX,-20[BP]
 MOV AL,48
 CALL @@dppad
 MOV AX,DI
 MOV CX,-22[BP]
 CALL @@dpemit
 TEST BYTE PTR -2[BP],1
 JZ @@dpf2
 MOV CX,-4[BP]
 MOV AL,32
 CALL @@dppad
@@dpf2:
 JMP @@dplit
; %c, %s, %% and the unknown conversions
@@dpother:
 CMP AL,99               ; 'c'
 JE @@dpchr
 CMP AL,115              ; 's'
 JE @@dpstr
 CMP AL,37               ; '%'
 JE @@dppct
 MOV AX,-18[BP]
 MOV 4[BP],AX
 MOV AX,-16[BP]
 MOV CX,SI
 SUB CX,AX
 CALL @@dpemit
 JMP @@dplit
@@dppct:
 MOV AX,SI
 DEC AX
 MOV CX,1
 CALL @@dpemit
 JMP @@dplit
@@dpchr:
 CALL @@dparg
 LEA DI,-30[BP]
 MOV [DI],AL
 MOV CX,1
 JMP @@dpf0
@@dpstr:
 CALL @@dparg
 MOV DI,AX
 MOV DX,AX
 MOV CX,-6[BP]           ; the most characters; -1: 65535
 JCXZ @@dps1
 XOR AL,AL
 REPNE SCASB
 JNE @@dps0
 DEC DI
@@dps0:
 MOV CX,DI
 SUB CX,DX
@@dps1:
 MOV DI,DX
 JMP @@dpf0
; AX = the next argument (ap[0]; ap moves one word down); changes DI
@@dparg:
 MOV DI,4[BP]
 MOV AX,[DI]
 SUB WORD PTR 4[BP],2
 RET
; DX times ten plus each decimal digit from AL on, the next byte read after
; each; AL is then the byte after the digits; changes CX
@@dpdigits:
 SUB AL,48
 CMP AL,9
 JA @@dpdgend
 CBW
 MOV CX,DX
 SHL DX,1
 SHL DX,1
 ADD DX,CX
 SHL DX,1
 ADD DX,AX
 LODSB
 JMP @@dpdigits
@@dpdgend:
 ADD AL,48
 RET
; the run AX, CX (none when CX is 0), counted, into the staging area; what
; does not fit sends the area to the sink first, and a run as long as the
; area goes to the sink itself; keeps DI
@@dpemit:
 JCXZ @@dperet
 ADD __pcount,CX
 PUSH SI
 PUSH DI
 MOV SI,AX
@@dpe1:
 MOV DI,-34[BP]
 MOV AX,80               ; the size of the staging area
 SUB AX,DI
 CMP CX,AX
 JA @@dpe2
 ADD -34[BP],CX
 LEA AX,-114[BP]
 ADD DI,AX
 REP MOVSB
 POP DI
 POP SI
 RET
@@dpe2:
 CALL @@dpsend
 CMP CX,80
 JB @@dpe1
 MOV AX,SI
 MOV DX,CX
 CALL __fput
 POP DI
 POP SI
@@dperet:
 RET
; the staging area to the sink, if it holds anything; keeps CX
@@dpsend:
 MOV DX,-34[BP]
 OR DX,DX
 JZ @@dperet
 MOV WORD PTR -34[BP],0
 PUSH CX
 LEA AX,-114[BP]
 CALL __fput
 POP CX
 RET
; CX copies (none when CX is 0 or less) of the character AL, counted, into
; the staging area (sent whenever it is full); keeps DI
@@dppad:
 CMP CX,0
 JLE @@dperet
 ADD __pcount,CX
 PUSH DI
 MOV DX,CX
@@dpp1:
 MOV DI,-34[BP]
 MOV CX,80
 SUB CX,DI
 JNZ @@dpp2
 PUSH AX
 PUSH DX
 CALL @@dpsend
 POP DX
 POP AX
 JMP @@dpp1
@@dpp2:
 CMP CX,DX
 JBE @@dpp3
 MOV CX,DX
@@dpp3:
 SUB DX,CX
 ADD -34[BP],CX
 LEA BX,-114[BP]
 ADD DI,BX
 REP STOSB
 OR DX,DX
 JNZ @@dpp1
 POP DI
 RET
@@dpend:
 CALL @@dpsend
 POP ES
 POP DI
 POP SI
 MOV AX,__pcount
 MOV SP,BP
#endasm
}

; Run-time library of mivo: the start-up, the routines that compiled code calls
; (comparisons, logical not, switch dispatch, argument count), the DOS calls
; under the C library, and the ends of a program that went wrong (a divide
; error, a stack overflow). Small model: while C code runs, DS = SS = DATA.
; Link this module last: the heap starts at the end of its DATA segment.
; CONTRACT.md beside this file says what each routine takes, gives and changes.

CODE SEGMENT PUBLIC
ASSUME CS:CODE, SS:DATA, DS:DATA

PUBLIC __main
PUBLIC __eq, __ne, __lt, __le, __gt, __ge
PUBLIC __ult, __ule, __ugt, __uge, __lneg, __switch
PUBLIC _MIVOARGC
PUBLIC _read, _write, _open, _creat, _close, _unlink, __exit, _sbrk, __stkchk
EXTRN _main:NEAR
EXTRN __mivo_bss:NEAR   ; from the linker script: where BSS (data that starts as zeros) starts

MAXARGS EQU 32
GUARD EQU 8             ; the two guard words lie this far above the heap's end
GUARD1 EQU 0A5C3H
GUARD2 EQU 3C5AH
STKMIN EQU 128          ; the stack may come no closer to the heap's end
ABEND EQU 3             ; the status after a divide error or a stack overflow

; Start-up. DOS enters a .COM or .EXE program with DS = ES = its PSP.
__main:
 MOV pspseg,DS
 MOV DX,DATA
 MOV BX,2
 MOV AX,[BX]            ; PSP:2 = first paragraph past the program's memory
 SUB AX,DX              ; paragraphs from DATA to there
 JA hasmem
nomem:
 MOV AX,4CFFH           ; not even the data fits: status 255
 INT 21H
hasmem:
 MOV CX,0FFFEH          ; a whole 64 KB segment: stack at its top
 CMP AX,1000H
 JAE setstk
 MOV CL,4
 SHL AX,CL
 MOV CX,AX
 SUB CX,2
 CMP CX,OFFSET heap0+512
 JBE nomem
setstk:
 CLI
 MOV SS,DX
 MOV SP,CX
 STI
 MOV datseg,DX
 MOV stktop,CX
 MOV ES,DX
; BSS, laid after DATA and not in the file, cleared up to the heap (heap0 ends it)
 MOV DI,OFFSET __mivo_bss
 MOV CX,OFFSET heap0+1
 SUB CX,DI
 SHR CX,1
 XOR AX,AX
 CLD
 REP STOSW
; the command tail (PSP:80h holds its length, 81h its text) into tail
 MOV SI,80H
 LODSB
 MOV CL,AL
 XOR CH,CH
 MOV DI,OFFSET tail
 REP MOVSB
 XOR AL,AL
 STOSB
; the program's path, after the environment's strings (DOS 3 and later)
 MOV DI,OFFSET pname
 MOV BX,2CH
 MOV AX,[BX]
 OR AX,AX
 JE pdone
 MOV DS,AX
 XOR SI,SI
 MOV CX,8000H
envscan:
 CMP WORD PTR [SI],0
 JE envend
 INC SI
 LOOP envscan
 JMP SHORT pdone
envend:
 ADD SI,4               ; the ending 0 word and the string count
 MOV CX,79
pcopy:
 LODSB
 OR AL,AL
 JE pdone
 STOSB
 LOOP pcopy
pdone:
 XOR AL,AL
 STOSB
 MOV DS,DX
; split the tail at blanks into argv[1] ...; argv[0] is the program's path
 MOV argv,OFFSET pname
 MOV BX,OFFSET argv+2
 MOV SI,OFFSET tail
 MOV DX,1
nextarg:
 LODSB
 CMP AL,' '
 JE nextarg
 CMP AL,9
 JE nextarg
 OR AL,AL
 JE argsend
 CMP AL,13
 JE argsend
 CMP DX,MAXARGS
 JAE argsend
 LEA AX,-1[SI]
 MOV [BX],AX
 ADD BX,2
 INC DX
inarg:
 LODSB
 CMP AL,' '
 JE argcut
 CMP AL,9
 JE argcut
 CMP AL,13
 JE arglast
 OR AL,AL
 JNE inarg
arglast:
 MOV BYTE PTR -1[SI],0
 JMP SHORT argsend
argcut:
 MOV BYTE PTR -1[SI],0
 JMP SHORT nextarg
argsend:
 MOV WORD PTR [BX],0
 MOV brk,OFFSET heap0
 CALL setguard
 PUSH DX
 CALL hook
 POP DX
 PUSH DX                ; argc
 MOV AX,OFFSET argv
 PUSH AX                ; argv
 MOV CL,2
 CALL _main
 ADD SP,4
 CALL stkchk
 MOV AX,_exitfn
 OR AX,AX
 JE quit
 XOR CL,CL
 CALL AX
quit:
 CALL unhook
 MOV AX,4C00H
 INT 21H

; Points INT 0 (divide error) at divint, INT 8 (the timer tick) at tick and
; the program's terminate address (PSP:0Ah) at ended; keeps what they were for
; unhook and ended. Changes AX, BX, DX and ES.
hook:
 MOV AX,3500H
 INT 21H
 MOV old0o,BX
 MOV old0s,ES
 MOV AX,3508H
 INT 21H
 MOV old8o,BX
 MOV old8s,ES
 MOV ES,pspseg
 MOV BX,0AH
 MOV AX,ES:[BX]
 MOV termo,AX
 MOV AX,ES:2[BX]
 MOV terms,AX
 MOV WORD PTR ES:[BX],OFFSET ended
 MOV ES:2[BX],CS
 PUSH DS
 POP ES
 PUSH CS
 POP DS
 MOV DX,OFFSET divint
 MOV AX,2500H
 INT 21H
 MOV DX,OFFSET tick
 MOV AX,2508H
 INT 21H
 PUSH ES
 POP DS
 RET

; Puts INT 0 and INT 8 back as hook found them. Keeps every register.
unhook:
 PUSH AX
 PUSH DX
 PUSH DS
 MOV DX,old0o
 MOV DS,old0s
 MOV AX,2500H
 INT 21H
 MOV DX,old8o
 MOV DS,old8s
 MOV AX,2508H
 INT 21H
 POP DS
 POP DX
 POP AX
 RET

; DOS comes here once the program has ended, whichever way it ended: also
; after a Ctrl-C or the Abort of a critical error, which end it without the
; run-time, so a vector never points into a program that is gone. Puts the
; vectors back (INT 22h too, which DOS set from PSP:0Ah) and goes on to the
; terminate address that DOS had given, with the registers and flags kept.
ended:
 PUSHF
 CALL unhook
 PUSH AX
 PUSH DX
 PUSH DS
 MOV DX,termo
 MOV DS,terms
 MOV AX,2522H
 INT 21H
 POP DS
 POP DX
 POP AX
 POPF
 PUSH terms
 PUSH termo
 RETF

; The guard words above the heap's end: the stack comes down to them before
; it meets the heap. Changes BX.
setguard:
 MOV BX,brk
 MOV WORD PTR GUARD[BX],GUARD1
 MOV WORD PTR GUARD+2[BX],GUARD2
 RET

; The stack has overflowed when the stack pointer is less than STKMIN bytes
; above the heap's end, or has been: a guard word is changed. stktest: the
; carry flag set when it has, for the stack pointer AX (SS = DATA). Changes
; BX.
stktest:
 MOV BX,SS:brk
 CMP WORD PTR SS:GUARD[BX],GUARD1
 JNE stkover
 CMP WORD PTR SS:GUARD+2[BX],GUARD2
 JNE stkover
 ADD BX,STKMIN
 JC stkdone
 CMP AX,BX
stkdone:
 RET
stkover:
 STC
 RET

; stkchk (C: _stkchk()): ends the program with "Stack overflow" when the
; stack has overflowed. Keeps every register.
__stkchk:
stkchk:
 PUSH AX
 PUSH BX
 MOV AX,SP
 CALL stktest
 POP BX
 POP AX
 JC stkovf
 RET

; The timer tick (INT 8), 18.2 times a second. When it interrupts the
; program's own code (CS ours, SS = DATA) and the stack has overflowed, it
; makes the interrupt return to stkovf. Then on to the handler it replaced,
; which ends the interrupt.
tick:
 PUSH BP
 MOV BP,SP
 PUSH AX
 PUSH BX
 MOV AX,CS
 CMP AX,4[BP]
 JNE tickon
 MOV AX,SS
 CMP AX,datseg
 JNE tickon
 LEA AX,8[BP]           ; the stack pointer before the interrupt
 CALL stktest
 JNC tickon
 MOV WORD PTR 2[BP],OFFSET stkovf
tickon:
 POP BX
 POP AX
 POP BP
 PUSH old8s
 PUSH old8o
 RETF

; A divide error (INT 0: a division by zero, or a quotient too large, as
; -32768 / -1) and a stack overflow end the program at once: "Divide error"
; or "Stack overflow" on the standard error, status ABEND. The streams are not
; written out (their data may be what went wrong). The stack starts anew at
; its top; the vectors are put back first.
divint:
 MOV DX,OFFSET divmsg
 MOV CX,DIVLEN
 JMP SHORT abend
stkovf:
 MOV DX,OFFSET ovfmsg
 MOV CX,OVFLEN
abend:
 CLI
 MOV SS,datseg
 MOV SP,stktop
 STI
 CALL unhook
 PUSH CS
 POP DS
 MOV BX,2
 MOV AH,40H
 INT 21H
 MOV AX,4C00H+ABEND
 INT 21H

; Comparisons: BX (left) with AX (right); AX = 1 when the relation holds, else 0.
; Only AX and the flags change.
__eq:
 CMP BX,AX
 JE ctrue
cfalse:
 XOR AX,AX
 RET
ctrue:
 MOV AX,1
 RET
__ne:
 CMP BX,AX
 JNE ctrue
 JMP SHORT cfalse
__lt:
 CMP BX,AX
 JL ctrue
 JMP SHORT cfalse
__le:
 CMP BX,AX
 JLE ctrue
 JMP SHORT cfalse
__gt:
 CMP BX,AX
 JG ctrue
 JMP SHORT cfalse
__ge:
 CMP BX,AX
 JGE ctrue
 JMP SHORT cfalse
__ult:
 CMP BX,AX
 JB ctrue
 JMP SHORT cfalse
__ule:
 CMP BX,AX
 JBE ctrue
 JMP SHORT cfalse
__ugt:
 CMP BX,AX
 JA ctrue
 JMP SHORT cfalse
__uge:
 CMP BX,AX
 JAE ctrue
 JMP SHORT cfalse

; Logical not: AX = 1 when AX is 0, else 0.
__lneg:
 OR AX,AX
 JE ctrue
 JMP SHORT cfalse

; Switch dispatch. The value is in AX; the CALL is followed in the code segment
; by (label, value) word pairs ended by a 0 label word. Jumps to the label of
; the first pair whose value equals AX, else to the code after the 0 word.
; Changes BX and CX; never returns to the word after the CALL.
__switch:
 POP BX
swnext:
 MOV CX,CS:[BX]
 JCXZ swnone
 CMP AX,CS:2[BX]
 JE swhit
 ADD BX,4
 JMP SHORT swnext
swhit:
 JMP CX
swnone:
 ADD BX,2
 JMP BX

; MIVOARGC(): the argument count that the caller left in CL, zero-extended.
_MIVOARGC:
 MOV AL,CL
 XOR AH,AH
 RET

; DOS calls for the C library. Each takes exactly the arguments shown; pushed
; left to right, the last argument lies at BP+4.
; read(fd, buf, n) and write(fd, buf, n): the byte count, or -1.
; Each first checks the stack (stkchk).
_read:
 MOV AH,3FH
 JMP SHORT rdwr
_write:
 MOV AH,40H
rdwr:
 CALL stkchk
 PUSH BP
 MOV BP,SP
 MOV BX,8[BP]
 MOV DX,6[BP]
 MOV CX,4[BP]
 INT 21H
dosret:
 JNC dosok
 MOV AX,-1
dosok:
 POP BP
 RET

; open(name, mode): mode 0 read, 1 write, 2 both; the handle, or -1.
_open:
 CALL stkchk
 PUSH BP
 MOV BP,SP
 MOV DX,6[BP]
 MOV AL,4[BP]
 MOV AH,3DH
 INT 21H
 JMP SHORT dosret

; creat(name): creates or truncates the file; the handle, or -1.
_creat:
 CALL stkchk
 PUSH BP
 MOV BP,SP
 MOV DX,4[BP]
 XOR CX,CX
 MOV AH,3CH
 INT 21H
 JMP SHORT dosret

; close(fd) and unlink(name): 0, or -1.
_close:
 CALL stkchk
 PUSH BP
 MOV BP,SP
 MOV BX,4[BP]
 MOV AH,3EH
dosnil:
 INT 21H
 MOV AX,0
 JMP SHORT dosret
_unlink:
 CALL stkchk
 PUSH BP
 MOV BP,SP
 MOV DX,4[BP]
 MOV AH,41H
 JMP SHORT dosnil

; _exit(status): ends the program at once with that status (after stkchk).
__exit:
 CALL stkchk
 CALL unhook
 PUSH BP
 MOV BP,SP
 MOV AL,4[BP]
 MOV AH,4CH
 INT 21H

; sbrk(n): moves the end of the heap up by n bytes and gives its old address,
; or -1 when the heap would come closer than 512 bytes to the stack. Checks the
; stack first, and moves the guard words with the heap's end.
_sbrk:
 CALL stkchk
 PUSH BP
 MOV BP,SP
 MOV AX,brk
 MOV BX,AX
 ADD BX,4[BP]
 JC nobrk
 MOV DX,SP
 SUB DX,512
 JC nobrk
 CMP BX,DX
 JA nobrk
 MOV brk,BX
 CALL setguard
 POP BP
 RET
nobrk:
 MOV AX,-1
 POP BP
 RET

; Kept in the code segment, which the stack cannot reach: what the ends of a
; program need when the stack has run over the data.
datseg DW 0             ; DATA
stktop DW 0             ; the stack's top
pspseg DW 0             ; the program's PSP
old0o DW 0              ; INT 0 before hook
old0s DW 0
old8o DW 0              ; INT 8 before hook
old8s DW 0
termo DW 0              ; the terminate address before hook
terms DW 0
divmsg DB 'Divide error',13,10
DIVLEN EQU 14
ovfmsg DB 'Stack overflow',13,10
OVFLEN EQU 16

CODE ENDS

; All of it starts as zeros: mivo-dos puts it into BSS, in this order, after all DATA.
DATA SEGMENT PUBLIC
PUBLIC _exitfn
; exitfn: when not 0, the address of a function that the start-up calls after
; main returns (the C library's flush of its open files).
_exitfn DW 0
brk DW 0
argv DW MAXARGS+1 DUP(0)
tail DB 128 DUP(0)
pname DB 80 DUP(0)
heap0 DB 0
DATA ENDS

END __main

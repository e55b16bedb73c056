; Calls the run-time routines with chosen registers for the rtcheck test.
CODE SEGMENT PUBLIC
ASSUME CS:CODE, SS:DATA, DS:DATA
extrn __eq: near
extrn __ne: near
extrn __le: near
extrn __lt: near
extrn __ge: near
extrn __gt: near
extrn __ule: near
extrn __ult: near
extrn __uge: near
extrn __ugt: near
extrn __lneg: near
extrn __switch: near
dw 0
PUBLIC _cmpcall, _lnegcall, _swcall
cmptab DW __eq,__ne,__lt,__le,__gt,__ge,__ult,__ule,__ugt,__uge
; cmpcall(which, left, right): comparison routine number which (in the order
; of cmptab) with BX = left and AX = right; its AX, or 99 when it changed
; BX, CX, DX, SI or DI.
_cmpcall:
 PUSH BP
 MOV BP,SP
 PUSH SI
 PUSH DI
 MOV SI,8[BP]
 SHL SI,1
 MOV AX,CS:cmptab[SI]
 MOV target,AX
 MOV BX,6[BP]
 MOV AX,4[BP]
 MOV CX,1111H
 MOV DX,2222H
 MOV SI,3333H
 MOV DI,4444H
 CALL target
 CMP BX,6[BP]
 JNE bad
check:
 CMP CX,1111H
 JNE bad
 CMP DX,2222H
 JNE bad
 CMP SI,3333H
 JNE bad
 CMP DI,4444H
 JNE bad
 JMP SHORT done
bad:
 MOV AX,99
done:
 POP DI
 POP SI
 POP BP
 RET
; lnegcall(v): __lneg with AX = v; its AX, or 99 when it changed BX to DI.
_lnegcall:
 PUSH BP
 MOV BP,SP
 PUSH SI
 PUSH DI
 MOV AX,4[BP]
 MOV BX,5555H
 MOV CX,1111H
 MOV DX,2222H
 MOV SI,3333H
 MOV DI,4444H
 CALL __lneg
 CMP BX,5555H
 JNE bad
 JMP check
; swcall(v): __switch with AX = v over the table (10: 1, 20: 2, -1: 3,
; 10 again: 4); 0 when no value matches, 99 when DX changed.
_swcall:
 PUSH BP
 MOV BP,SP
 MOV AX,4[BP]
 MOV DX,7777H
 CALL __switch
 DW sw10
 DW 10
 DW sw20
 DW 20
 DW swm1
 DW -1
 DW sw10b
 DW 10
 DW 0
 XOR AX,AX
 JMP SHORT swend
sw10:
 MOV AX,1
 JMP SHORT swend
sw20:
 MOV AX,2
 JMP SHORT swend
swm1:
 MOV AX,3
 JMP SHORT swend
sw10b:
 MOV AX,4
swend:
 CMP DX,7777H
 JE swok
 MOV AX,99
swok:
 POP BP
 RET
CODE ENDS
DATA SEGMENT PUBLIC
target DW 0
DATA ENDS
END

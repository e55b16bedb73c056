; DOS calls for the endings test: running a program as a child, reading two
; interrupt vectors, and ending without the run-time.
CODE SEGMENT PUBLIC
ASSUME CS:CODE, SS:DATA, DS:DATA
PUBLIC _spawn, _vectors, _dosexit
savess DW 0
savesp DW 0
; spawn(path, tail): runs the program path with the command tail tail (a
; string of at most 125 characters) and gives what DOS function 4Dh gives
; after it (the exit status in the low byte, how it ended in the high one),
; or -1 when it could not be started. The memory past the data segment's
; 64 KB is given back first, for the child. DOS keeps no register but CS:IP
; across function 4Bh, so SS:SP are kept in the code segment.
_spawn:
 PUSH BP
 MOV BP,SP
 PUSH SI
 PUSH DI
 MOV AH,62H
 INT 21H
 MOV ES,BX
 MOV AX,SS
 SUB AX,BX
 ADD AX,1000H
 MOV BX,AX
 MOV AH,4AH
 INT 21H
 MOV AH,62H
 INT 21H
 PUSH DS
 POP ES
 MOV pblock+4,DS
 MOV pblock+8,BX
 MOV pblock+12,BX
 MOV SI,4[BP]
 MOV DI,OFFSET tailbuf+1
 XOR CX,CX
tcopy:
 LODSB
 OR AL,AL
 JE tdone
 STOSB
 INC CX
 JMP SHORT tcopy
tdone:
 MOV AL,13
 STOSB
 MOV tailbuf,CL
 MOV DX,6[BP]
 MOV BX,OFFSET pblock
 MOV savess,SS
 MOV savesp,SP
 MOV AX,4B00H
 INT 21H
 CLI
 MOV SS,savess
 MOV SP,savesp
 STI
 PUSH SS
 POP DS
 PUSH SS
 POP ES
 JC notrun
 MOV AH,4DH
 INT 21H
 JMP SHORT spawned
notrun:
 MOV AX,-1
spawned:
 POP DI
 POP SI
 POP BP
 RET
; vectors(v): v[0] and v[1] the offset and segment of the INT 0 handler,
; v[2] and v[3] those of the INT 8 handler.
_vectors:
 PUSH BP
 MOV BP,SP
 MOV AX,3500H
 INT 21H
 MOV DX,BX
 MOV BX,4[BP]
 MOV [BX],DX
 MOV 2[BX],ES
 MOV AX,3508H
 INT 21H
 MOV DX,BX
 MOV BX,4[BP]
 MOV 4[BX],DX
 MOV 6[BX],ES
 PUSH DS
 POP ES
 POP BP
 RET
; dosexit(status): ends the program through DOS alone, as a Ctrl-C or the
; Abort of a critical error does: nothing of the run-time runs.
_dosexit:
 PUSH BP
 MOV BP,SP
 MOV AL,4[BP]
 MOV AH,4CH
 INT 21H
CODE ENDS
DATA SEGMENT PUBLIC
; the EXEC block: the environment (0: a copy of ours), the command tail and
; the two FCBs (those of our PSP), each as offset and segment
pblock DW 0, OFFSET tailbuf, 0, 5CH, 0, 6CH, 0
tailbuf DB 128 DUP(0)
DATA ENDS
END

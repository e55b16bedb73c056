; Hand-written module for the modules test, in mivo's output form.
CODE SEGMENT PUBLIC
ASSUME CS:CODE, SS:DATA, DS:DATA
dw 0
PUBLIC _addbase
PUBLIC _maxof
; addbase(x): x + base + calls so far
_addbase:
PUSH BP
MOV BP,SP
MOV AX,4[BP]
ADD AX,_base
ADD AX,_calls
INC _calls
POP BP
RET
; maxof(a, b): the larger, signed
_maxof:
PUSH BP
MOV BP,SP
MOV AX,6[BP]
CMP AX,4[BP]
JGE _1
MOV AX,4[BP]
_1:
JMP _2
_2:
POP BP
RET
CODE ENDS
DATA SEGMENT PUBLIC
dw 0
EXTRN _base:WORD
_calls DW 0
DATA ENDS
END

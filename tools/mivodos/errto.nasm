; ERRTO.COM, the starter that mivo-dos run puts in front of a program under DOSBox:
;
;     nasm -f bin -DERRFILE='D:\E' -DPROGRAM='D:\PROG.COM' -o ERRTO.COM errto.nasm
;     ERRTO [ARGS]
;
; creates ERRFILE, makes it the standard error (handle 2) of PROGRAM, runs PROGRAM with its
; own command tail and ends with PROGRAM's exit status. COMMAND.COM cannot redirect handle 2
; itself. Status 255 when ERRFILE cannot be created or PROGRAM cannot be started.

        cpu 8086
        org 100h

start:
        mov sp, stack_top
        ; Give back the memory past this program, so that PROGRAM can be loaded.
        mov bx, image_end
        add bx, 15
        mov cl, 4
        shr bx, cl
        mov ah, 4Ah             ; ES = the PSP
        int 21h
        jc fail
        ; ERRFILE becomes handle 2.
        mov dx, errname
        xor cx, cx
        mov ah, 3Ch
        int 21h
        jc fail
        mov bx, ax
        mov cx, 2
        mov ah, 46h
        int 21h
        jc fail
        mov ah, 3Eh
        int 21h
        ; Run PROGRAM; DOS keeps no register but CS:IP, so SS:SP is kept here.
        mov [block + 4], cs
        mov [block + 8], cs
        mov [block + 12], cs
        mov [saved_sp], sp
        mov dx, progname
        mov bx, block
        mov ax, 4B00h
        int 21h
        mov bx, cs
        cli
        mov ss, bx
        mov sp, [cs:saved_sp]
        sti
        mov ds, bx
        mov es, bx
        jc fail
        mov ah, 4Dh             ; AL = PROGRAM's exit status
        int 21h
        mov ah, 4Ch
        int 21h
fail:
        mov ax, 4CFFh
        int 21h

; The EXEC parameter block: the environment (0: a copy of ours), the command tail (ours)
; and the two FCBs (those of our PSP), each as offset and segment.
block:  dw 0
        dw 80h, 0
        dw 5Ch, 0
        dw 6Ch, 0
saved_sp: dw 0
errname: db ERRFILE, 0
progname: db PROGRAM, 0
        times 256 db 0
stack_top:
image_end:

; ERRTO.COM, the starter that mivo-dos run puts in front of a program under DOSBox:
;
;     nasm -f bin -DERRFILE='D:\E' -DPROGRAM='D:\PROG.COM' -o ERRTO.COM errto.nasm
;     ERRTO [ARGS]
;
; creates ERRFILE, makes it the standard error (handle 2) of PROGRAM, runs PROGRAM with its
; own command tail and ends with PROGRAM's exit status. COMMAND.COM cannot redirect handle 2
; itself. Status 255 when ERRFILE cannot be created or PROGRAM cannot be started.
; While PROGRAM runs, every write to handle 1 or 2 is followed by a seek of that handle to
; where it stands (DOS function 42h), which makes DOSBox write out what it holds for the
; file at once (a commit, 68h, does not), so that mivo-dos run shows the output while the
; program runs.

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
        ; Hook INT 21h for the seeks after writes.
        mov ax, 3521h
        int 21h
        mov [old21], bx
        mov [old21 + 2], es
        push cs
        pop es
        mov dx, hook21
        mov ax, 2521h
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
        pushf
        push ds                 ; INT 21h as it was
        lds dx, [old21]
        mov ax, 2521h
        int 21h
        pop ds
        popf
        jc fail
        mov ah, 4Dh             ; AL = PROGRAM's exit status
        int 21h
        mov ah, 4Ch
        int 21h
fail:
        mov ax, 4CFFh
        int 21h

; INT 21h while PROGRAM runs: a write (AH = 40h) to handle 1 or 2 goes to DOS, then the
; handle is sought to its own position; the write's AX and flags are what the caller gets,
; and CX and DX stay as they were.
hook21:
        cmp ah, 40h
        jne pass21
        cmp bx, 1
        je write21
        cmp bx, 2
        je write21
pass21:
        jmp far [cs:old21]
write21:
        pushf
        call far [cs:old21]     ; the write
        pushf
        push ax
        push cx
        push dx
        mov ax, 4201h           ; seek handle BX by 0 from where it stands
        xor cx, cx
        xor dx, dx
        pushf
        call far [cs:old21]
        pop dx
        pop cx
        pop ax
        popf
        sti                     ; the INT here turned interrupts off; DOS gives them back
        retf 2                  ; keep the write's flags, drop the caller's

old21:  dd 0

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

; ERRTO.COM, the starter that mivo-dos run puts in front of a program under DOSBox:
;
;     nasm -f bin -DPROGRAM='D:\PROG.COM' -DSTAGE='E' [-DERRFILE='E:\E'] -o ERRTO.COM errto.nasm
;     E:\ERRTO [ARGS] [<E:\IN.TXT >E:\OUT.TXT]
;
; runs PROGRAM with ERRTO's own command tail, shut in: when PROGRAM starts, the drive STAGE
; (where ERRTO, the status file and the files of the standard handles are) is unmounted and
; DOSBox is in its secure mode (no MOUNT, IMGMOUNT or BOOT any more), so that PROGRAM reaches
; no more of the host than the drives that stay (C: and PROGRAM's own read-only drive). The
; standard handles stay open on their files all the same. COMMAND.COM cannot redirect handle
; 2: with ERRFILE, ERRTO creates that file as PROGRAM's standard error.
;
; The status file STAGE:\RC, which PROGRAM does not inherit, says at the end how PROGRAM
; ended: its exit status in decimal (0-255); X and the DOS error code in decimal when DOS
; refused to start it (a .COM file too large, a damaged .EXE); S when the drive could not be
; unmounted or the secure mode was not taken, and PROGRAM was not started. Left empty, ERRTO
; did not get as far as starting PROGRAM. ERRTO itself ends with PROGRAM's status, else 255.
;
; While PROGRAM runs, INT 21h refuses to start or open anything on drive Z: (DOSBox's own
; programs, among them CONFIG, which changes DOSBox's settings even in the secure mode), and
; with ERRFILE every write to handle 1 or 2 is followed by a seek of that handle to where it
; stands (DOS function 42h), which makes DOSBox write out what it holds for the file at once
; (a commit, 68h, does not), so that mivo-dos run shows the output while the program runs.

        cpu 8086
        org 100h

%define STATUS_NAME STAGE, ':\RC'

start:
        mov sp, stack_top
        ; Give back the memory past this program, so that the others can be loaded.
        mov bx, image_end
        add bx, 15
        mov cl, 4
        shr bx, cl
        mov ah, 4Ah             ; ES = the PSP
        int 21h
        jc quit
        ; The status file: created, then opened again as a handle PROGRAM does not inherit.
        mov dx, rcname
        xor cx, cx
        mov ah, 3Ch
        int 21h
        jc quit
        mov bx, ax
        mov ah, 3Eh
        int 21h
        mov dx, rcname
        mov ax, 3D81h           ; write only, not inherited
        int 21h
        jc quit
        mov [rc_handle], ax
%ifdef ERRFILE
        ; ERRFILE becomes handle 2.
        mov dx, errname
        xor cx, cx
        mov ah, 3Ch
        int 21h
        jc refused_setup
        mov bx, ax
        mov cx, 2
        mov ah, 46h
        int 21h
        jc refused_setup
        mov ah, 3Eh
        int 21h
%endif
        call shut_in
        jc refused_setup
        ; Hook INT 21h.
        mov ax, 3521h
        int 21h
        mov [old21], bx
        mov [old21 + 2], es
        push cs
        pop es
        mov dx, hook21
        mov ax, 2521h
        int 21h
        ; Run PROGRAM with our command tail and FCBs.
        mov dx, progname
        mov word [block + 2], 80h
        mov word [block + 6], 5Ch
        mov word [block + 10], 6Ch
        call exec
        pushf
        push ax
        push ds                 ; INT 21h as it was
        lds dx, [old21]
        mov ax, 2521h
        int 21h
        pop ds
        pop ax
        popf
        jc refused_start
        mov ah, 4Dh             ; AL = PROGRAM's exit status
        int 21h
        xor ah, ah
        push ax
        mov di, report
        call write_status
        pop ax
        mov ah, 4Ch
        int 21h
refused_start:
        mov di, report
        mov byte [di], 'X'
        inc di
        call write_status
        jmp quit
refused_setup:
        mov byte [report], 'S'
        mov cx, 1
        call write_report
quit:
        mov ax, 4CFFh
        int 21h

; Unmounts drive STAGE and takes DOSBox's secure mode, with the messages of MOUNT and CONFIG
; sent to NUL; then checks both: STAGE is gone, and C: outlives a MOUNT -U of its own. CF set
; when either did not hold.
shut_in:
        mov bx, 1               ; handle 1 kept aside
        mov ah, 45h
        int 21h
        jc .done
        mov [saved_out], ax
        mov dx, nulname
        mov ax, 3D01h
        int 21h
        jc .done
        mov bx, ax
        mov cx, 1
        mov ah, 46h
        int 21h
        pushf
        mov ah, 3Eh
        int 21h
        popf
        jc .back
        mov dx, mountname
        mov word [block + 2], unmount_stage
        call exec
        jc .back
        mov dx, configname
        mov word [block + 2], secure
        call exec
        jc .back
        mov dx, mountname
        mov word [block + 2], unmount_c
        call exec
.back:
        pushf
        mov bx, [saved_out]
        mov cx, 1
        mov ah, 46h
        int 21h
        mov ah, 3Eh
        int 21h
        popf
        jc .done
        mov dl, STAGE - 'A' + 1
        call drive_there
        jnc .fail
        mov dl, 3               ; C:
        call drive_there
        ret
.fail:
        stc
.done:
        ret

; CF clear when drive DL (1 = A:) is mounted.
drive_there:
        mov ah, 36h
        int 21h
        cmp ax, 0FFFFh
        jne .yes
        stc
        ret
.yes:
        clc
        ret

; EXEC of the program named at DS:DX with the parameter block; DOS keeps no register but
; CS:IP, so SS:SP is kept here. CF and AX as DOS left them.
exec:
        mov [block + 4], cs
        mov [block + 8], cs
        mov [block + 12], cs
        mov bx, block
        mov [saved_sp], sp
        mov ax, 4B00h
        int 21h
        mov bx, cs
        cli
        mov ss, bx
        mov sp, [cs:saved_sp]
        sti
        mov ds, bx
        mov es, bx
        ret

; AX in decimal after what DI points at in report, written to the status file.
write_status:
        mov bx, 10
        xor cx, cx
.digit:
        xor dx, dx
        div bx
        add dl, '0'
        push dx
        inc cx
        test ax, ax
        jnz .digit
.put:
        pop ax
        mov [di], al
        inc di
        loop .put
        mov cx, di
        sub cx, report
write_report:
        mov dx, report
        mov bx, [rc_handle]
        mov ah, 40h
        int 21h
        mov ah, 3Eh
        int 21h
        ret

; INT 21h while PROGRAM runs. EXEC (4Bh) and the opens (3Dh, 6Ch, the FCB's 0Fh) of names
; on drive Z: fail with "access denied". With ERRFILE, a write (AH = 40h) to handle 1 or 2
; goes to DOS, then the handle is sought to its own position; the write's AX and flags are
; what the caller gets, and CX and DX stay as they were.
hook21:
        cmp ah, 4Bh
        je .name_dx
        cmp ah, 3Dh
        je .name_dx
        cmp ah, 6Ch
        je .name_si
        cmp ah, 0Fh
        je .fcb
%ifdef ERRFILE
        cmp ah, 40h
        jne .pass
        cmp bx, 1
        je .write
        cmp bx, 2
        je .write
%endif
.pass:
        jmp far [cs:old21]
.name_dx:
        push si
        mov si, dx
        call on_z
        pop si
        je .refuse
        jmp far [cs:old21]
.name_si:
        call on_z
        je .refuse
        jmp far [cs:old21]
.fcb:
        push ax
        push si
        mov si, dx
        cmp byte [si], 0FFh     ; an extended FCB: its drive at 7
        jne .fcb_drive
        add si, 7
.fcb_drive:
        mov al, [si]
        test al, al
        jnz .fcb_check
        call current_drive
        inc ax
.fcb_check:
        cmp al, 26
        pop si
        pop ax
        jne .pass
        mov al, 0FFh            ; an FCB open's failure
        iret
.refuse:
        mov ax, 5               ; access denied
        stc
        retf 2
%ifdef ERRFILE
.write:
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
%endif

; ZF set when the name at DS:SI is on drive Z: (named, or the current drive).
on_z:
        push ax
        cmp byte [si + 1], ':'
        jne .current
        mov al, [si]
        or al, 20h
        cmp al, 'z'
        pop ax
        ret
.current:
        call current_drive
        cmp al, 25
        pop ax
        ret

; AL = the current drive (0 = A:), from DOS past the hook.
current_drive:
        mov ah, 19h
        pushf
        call far [cs:old21]
        ret

old21:  dd 0

; The EXEC parameter block: the environment (0: a copy of ours), the command tail and the
; two FCBs (those of our PSP), each as offset and segment.
block:  dw 0
        dw 80h, 0
        dw 5Ch, 0
        dw 6Ch, 0
saved_sp: dw 0
saved_out: dw 0
rc_handle: dw 0
rcname: db STATUS_NAME, 0
%ifdef ERRFILE
errname: db ERRFILE, 0
%endif
progname: db PROGRAM, 0
nulname: db 'NUL', 0
mountname: db 'Z:\MOUNT.COM', 0
configname: db 'Z:\CONFIG.COM', 0
unmount_stage: db 5, ' -u ', STAGE, 13
unmount_c: db 5, ' -u c', 13
secure: db 12, ' -securemode', 13
report: times 8 db 0
        times 256 db 0
stack_top:
image_end:

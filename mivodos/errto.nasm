; ERRTO.COM, the starter that mivo-dos run puts in front of a program under DOSBox:
;
;     nasm -f bin -DPROGRAM='D:\PROG.COM' -DSTAGE='E' [-DERRFILE='E:\E'] [-DKEYFILE='E:\K']
;          [-DSCREENFILE='E:\S'] -o ERRTO.COM errto.nasm
;     E:\ERRTO [ARGS] [[<E:\IN.TXT] >E:\OUT.TXT]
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
;
; With KEYFILE (mivo-dos run at a terminal, the standard input left to the console), the
; keys typed are PROGRAM's keyboard: mivo-dos appends each as the BIOS's key word (2 bytes)
; to KEYFILE, and whenever PROGRAM asks for a key or whether one waits (INT 16h, the
; console functions of INT 21h), the new ones go into the BIOS keyboard buffer; a read of
; the console through handle 0 gets a line typed with DOS's editing. With SCREENFILE, the
; screen starts cleared in mode 3 and is written into SCREENFILE when PROGRAM has ended
; (or when the C library's mode change at its end asks for it, before the mode comes back):
; the layout is in mivodos/screen.py. Both files are opened before STAGE is unmounted, as
; handles of ERRTO's own that PROGRAM does not inherit; ERRTO's PSP is made the current one
; while it uses them.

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
%ifdef KEYFILE
        mov dx, keyname
        mov ax, 3D80h           ; read only, not inherited
        int 21h
        jc quit
        mov [keyh], ax
%endif
%ifdef SCREENFILE
        ; The screen's file: created, then opened again as a handle PROGRAM does not inherit.
        mov dx, scrname
        xor cx, cx
        mov ah, 3Ch
        int 21h
        jc quit
        mov bx, ax
        mov ah, 3Eh
        int 21h
        mov dx, scrname
        mov ax, 3D81h           ; write only, not inherited
        int 21h
        jc quit
        mov [scrh], ax
%endif
        call shut_in
        jc refused_setup
%ifdef KEYFILE
        mov ax, 3516h
        int 21h
        mov [old16], bx
        mov [old16 + 2], es
        push cs
        pop es
        mov dx, hook16
        mov ax, 2516h
        int 21h
%endif
%ifdef SCREENFILE
        mov ax, 0003h
        int 10h
        mov ax, 3510h
        int 21h
        mov [old10], bx
        mov [old10 + 2], es
        push cs
        pop es
        mov dx, hook10
        mov ax, 2510h
        int 21h
%endif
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
%ifdef SCREENFILE
        cmp byte [snapped], 0
        jne .shot
        call dump
.shot:
%endif
        push ds                 ; INT 21h as it was
        lds dx, [old21]
        mov ax, 2521h
        int 21h
        pop ds
%ifdef KEYFILE
        push ds
        lds dx, [old16]
        mov ax, 2516h
        int 21h
        pop ds
%endif
%ifdef SCREENFILE
        push ds
        lds dx, [old10]
        mov ax, 2510h
        int 21h
        pop ds
%endif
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
; what the caller gets, and CX and DX stay as they were. With KEYFILE, the console's
; functions first take in the keys that came, and a read of handle 0 from the console is
; served here (read21).
hook21:
%ifdef KEYFILE
        cmp ah, 3Fh
        je read21
        cmp ah, 0Bh
        je feed21
        cmp ah, 06h
        je feed21
        cmp ax, 4406h
        je feed21
        cmp ah, 01h
        je echo21
%endif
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

%ifdef KEYFILE
; INT 21h 01h (a key, echoed by DOS to the standard output): the echo written out at once.
echo21:
        pushf
        call far [cs:old21]
        call flush1
        sti
        retf 2

feed21:
        call feed
pass21:
        jmp far [cs:old21]

; 3Fh: handle 0 read from the keyboard (a device that is the console input) gives the
; characters of a line typed here, as many as CX takes; the rest comes at the next reads.
read21:
        or bx, bx
        jne pass21
        push ax
        push dx
        mov ax, 4400h
        pushf
        call far [cs:old21]
        and dl, 81h
        cmp dl, 81h
        pop dx
        pop ax
        jne pass21
        push bx
        push cx
        push si
        push di
        push ds
        push es
        push ds
        pop es
        mov di, dx
        push cs
        pop ds
        cmp word [lleft], 0
        jne .serve
        call getline
.serve:
        mov ax, [lleft]
        cmp cx, ax
        jae .count
        mov ax, cx
.count:
        mov cx, ax
        mov si, [lnext]
        cld
        rep movsb
        mov [lnext], si
        sub [lleft], ax
        pop es
        pop ds
        pop di
        pop si
        pop cx
        pop bx
        push bp
        mov bp, sp
        and word [bp + 6], 0FFFEh  ; no carry: the read went well
        pop bp
        iret

; A line from the keyboard into lbuf, ended by CR LF; lnext and lleft describe it.
; Printable keys are taken and echoed, Backspace takes the last one back, Esc the whole
; line, Enter ends it; Ctrl-Z is taken (and shown as ^Z): the end of a text input.
getline:
        push bx
        push cx
        xor bx, bx
.key:
        xor ah, ah
        int 16h
        cmp al, 13
        je .enter
        cmp al, 8
        je .back
        cmp al, 27
        je .esc
        cmp al, 26
        je .take
        cmp al, 32
        jb .key                 ; other control keys, and extended keys (0, E0h)
        cmp al, 0E0h
        je .key
.take:
        cmp bx, LINEMAX
        jae .key
        mov [lbuf + bx], al
        inc bx
        cmp al, 26
        jne .show
        mov al, '^'
        call echo
        mov al, 'Z'
.show:
        call echo
        jmp .key
.back:
        or bx, bx
        jz .key
        dec bx
        call rubout
        cmp byte [lbuf + bx], 26
        jne .key
        call rubout
        jmp .key
.esc:
        or bx, bx
        jz .key
        dec bx
        call rubout
        cmp byte [lbuf + bx], 26
        jne .esc
        call rubout
        jmp .esc
.enter:
        mov word [lbuf + bx], 0A0Dh
        add bx, 2
        mov al, 13
        call echo
        mov al, 10
        call echo
        mov [lleft], bx
        mov word [lnext], lbuf
        pop cx
        pop bx
        ret

; Takes the last character shown back: BS, blank, BS.
rubout:
        mov al, 8
        call echo
        mov al, ' '
        call echo
        mov al, 8
        ; (on to echo)

; Writes AL through handle 1 and writes it out at once. DS = CS; keeps every register.
echo:
        push ax
        push bx
        push cx
        push dx
        mov [echoc], al
        mov ah, 40h
        mov bx, 1
        mov cx, 1
        mov dx, echoc
        pushf
        call far [cs:old21]
        pop dx
        pop cx
        pop bx
        pop ax
        ; (on to flush1)

; Seeks handle 1 to where it stands, which writes out what DOSBox holds for it. Keeps
; every register.
flush1:
        push ax
        push bx
        push cx
        push dx
        mov ax, 4201h
        mov bx, 1
        xor cx, cx
        xor dx, dx
        pushf
        call far [cs:old21]
        pop dx
        pop cx
        pop bx
        pop ax
        ret

; INT 16h: a look for a key first takes in the keys that came; a wait for one waits until
; one has come.
hook16:
        cmp ah, 1
        je .look
        cmp ah, 11h
        je .look
        cmp ah, 0
        je .wait
        cmp ah, 10h
        je .wait
        jmp far [cs:old16]
.look:
        call feed
        jmp far [cs:old16]
.wait:
        push ax
        or ah, 1
.again:
        call feed
        push ax
        pushf
        call far [cs:old16]
        pop ax
        jnz .ready
        sti
        hlt
        cli
        jmp .again
.ready:
        pop ax
        jmp far [cs:old16]

; The key words that came into KEYFILE since the last time, into the BIOS keyboard buffer
; while it takes them. KEYFILE is the starter's handle: the starter's PSP is made the
; current one meanwhile. Keeps every register.
feed:
        push ax
        push bx
        push cx
        push dx
        push ds
        push cs
        pop ds
        mov ah, 62h
        pushf
        call far [cs:old21]
        mov [curpsp], bx
        mov bx, cs
        mov ah, 50h
        pushf
        call far [cs:old21]
.next:
        mov ax, 4200h
        mov bx, [keyh]
        mov dx, [keypos]
        mov cx, [keypos + 2]
        pushf
        call far [cs:old21]
        jc .done
        mov ah, 3Fh
        mov bx, [keyh]
        mov cx, 2
        mov dx, keyword
        pushf
        call far [cs:old21]
        jc .done
        cmp ax, 2
        jne .done
        mov cx, [keyword]
        mov ah, 05h
        pushf
        call far [cs:old16]
        or al, al
        jnz .done               ; the buffer is full: the rest next time
        add word [keypos], 2
        adc word [keypos + 2], 0
        jmp .next
.done:
        mov bx, [curpsp]
        mov ah, 50h
        pushf
        call far [cs:old21]
        pop ds
        pop dx
        pop cx
        pop bx
        pop ax
        ret

LINEMAX equ 126
old16:  dd 0
keyh:   dw 0
keypos: dd 0
keyword: dw 0
curpsp: dw 0
echoc:  db 0
lnext:  dw 0
lleft:  dw 0
lbuf:   times LINEMAX + 2 db 0
keyname: db KEYFILE, 0
%endif

%ifdef SCREENFILE
SNAPMAGIC equ 4D56h

; INT 10h: the C library's mode change at the end writes the screen out first.
hook10:
        or ah, ah
        jne .pass
        cmp bx, SNAPMAGIC
        jne .pass
        call dump
        mov byte [cs:snapped], 1
.pass:
        jmp far [cs:old10]

; Writes the screen into SCREENFILE (the layout is in mivodos/screen.py). Keeps every register.
dump:
        push ax
        push bx
        push cx
        push dx
        push si
        push di
        push bp
        push ds
        push es
        push cs
        pop ds
        mov ah, 62h             ; SCREENFILE is ERRTO's handle: its PSP the current one
        pushf
        call far [cs:old21]
        mov [scrpsp], bx
        mov bx, cs
        mov ah, 50h
        pushf
        call far [cs:old21]
        mov ax, 40h
        mov es, ax
        mov al, [es:49h]
        mov [head], al
        mov al, [es:4Ah]
        mov [head + 1], al
        mov al, [es:84h]
        or al, al
        jnz .rows
        mov al, 24
.rows:
        inc al
        mov [head + 2], al
        mov ax, [es:4Eh]
        mov [head + 4], ax
        mov dx, head
        mov cx, 8
        call .write
        mov al, [head]
        cmp al, 13h
        je .vga
        mov bx, 0B000h
        cmp al, 7
        je .text
        cmp al, 3
        ja .close
        mov bx, 0B800h
.text:
        mov al, [head + 1]
        mul byte [head + 2]
        shl ax, 1
        mov cx, ax
        mov dx, [head + 4]
        push ds
        mov ds, bx
        call .write
        pop ds
        mov ax, 1130h           ; the 8x16 font: ES:BP
        mov bh, 6
        pushf
        call far [cs:old10]
        mov dx, bp
        mov cx, 4096
        push ds
        push es
        pop ds
        call .write
        pop ds
        jmp .close
.vga:
        mov ax, 0A000h
        push ds
        mov ds, ax
        xor dx, dx
        mov cx, 64000
        call .write
        pop ds
        mov dx, 3C7h
        xor al, al
        out dx, al
        mov dx, 3C9h
        mov di, palette
        mov cx, 768
.dac:
        in al, dx
        mov [di], al
        inc di
        loop .dac
        mov dx, palette
        mov cx, 768
        call .write
.close:
        mov bx, [cs:scrh]
        mov ah, 3Eh
        pushf
        call far [cs:old21]
        mov bx, [cs:scrpsp]
        mov ah, 50h
        pushf
        call far [cs:old21]
        pop es
        pop ds
        pop bp
        pop di
        pop si
        pop dx
        pop cx
        pop bx
        pop ax
        ret
; CX bytes from DS:DX into SCREENFILE.
.write:
        mov bx, [cs:scrh]
        mov ah, 40h
        pushf
        call far [cs:old21]
        ret

old10:  dd 0
scrh:   dw 0
scrpsp: dw 0
snapped: db 0
head:   times 8 db 0
scrname: db SCREENFILE, 0
palette: times 768 db 0
%endif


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

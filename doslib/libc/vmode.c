/* The video mode (INT 10h). The first setmode arranges for the mode the
   program started in to come back when it ends, whichever way it ends (the
   end that DOS makes goes through the terminate address of the program's
   PSP, offset 0Ah, which now passes by here first), unless the program has
   set that mode itself by then. */

/* The current video mode (BIOS data 0040:0049h): 3 for the colour text
   screen, 19 (13h) for the VGA's 320 by 200 in 256 colours. */
getmode()
{
#asm
 PUSH ES
 MOV AX,40H
 MOV ES,AX
 MOV BX,49H
 MOV AL,ES:[BX]
 XOR AH,AH
 POP ES
#endasm
}

/* Sets video mode m (0 to 127, as INT 10h function 0 takes it; the screen
   is cleared). Gives 1 when the adapter took it, else 0, and a mode it
   lacks is ignored: the mode stays as it was. */
setmode(m) int m;
{
  int old;
  old = getmode();
  _grkeep();
  if (m < 0 || m > 127) return 0;
#asm
 MOV AL,4[BP]
 XOR AH,AH
 PUSH BP
 INT 10H
 POP BP
#endasm
  if (getmode() == m) return 1;
  if (getmode() != old) {
#asm
 MOV AL,-2[BP]
 XOR AH,AH
 PUSH BP
 INT 10H
 POP BP
#endasm
  }
  return 0;
}

/* The first time: keeps the mode and the terminate address, and points the
   terminate address at grend. grend gives back the first mode when the
   mode differs from it (BX = 4D56h tells a watcher of INT 10h, as the
   starter of mivo-dos run, that this is the mode change at the end), then
   goes on to the terminate address it found, all registers and flags
   kept. */
_grkeep()
{
#asm
 CMP grmode0,0FFH
 JNE grkept
 PUSH ES
 MOV AX,40H
 MOV ES,AX
 MOV BX,49H
 MOV AL,ES:[BX]
 MOV grmode0,AL
 MOV AH,62H
 INT 21H
 MOV ES,BX
 MOV BX,0AH
 MOV AX,ES:[BX]
 MOV grtermo,AX
 MOV AX,ES:2[BX]
 MOV grterms,AX
 MOV WORD PTR ES:[BX],OFFSET grend
 MOV ES:2[BX],CS
 POP ES
 JMP SHORT grkept
grend:
 PUSHF
 PUSH AX
 PUSH BX
 PUSH DS
 MOV AX,40H
 MOV DS,AX
 MOV BX,49H
 MOV AL,[BX]
 CMP AL,grmode0
 JE grdone
 MOV AL,grmode0
 XOR AH,AH
 MOV BX,4D56H
 PUSH BP
 INT 10H
 POP BP
grdone:
 POP DS
 POP BX
 POP AX
 POPF
 PUSH grterms
 PUSH grtermo
 RETF
grmode0 DB 0FFH
grtermo DW 0
grterms DW 0
grkept:
#endasm
}

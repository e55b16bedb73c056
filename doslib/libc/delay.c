/* Waits ms milliseconds (0 to 65535), with the BIOS's wait (INT 15h,
   function 86h, which counts on the real-time clock and leaves the timer
   tick to the program); where the BIOS lacks it, on the timer ticks of
   0040:006Ch instead (55 ms each). */
delay(ms) unsigned ms;
{
  unsigned t, n;
#asm
 MOV AX,4[BP]
 MOV CX,1000
 MUL CX
 MOV CX,DX
 MOV DX,AX
 MOV AH,86H
 INT 15H
 MOV AX,0
 JNC delayok
 INC AX
delayok:
 MOV -2[BP],AX
#endasm
  if (t == 0) return;
  n = ms / 55 + 1;
  while (n) {
    t = clock();
    while (clock() == t)
      ;
    --n;
  }
}

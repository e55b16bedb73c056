/* The keyboard through DOS: these read the standard input (the keyboard, or
   the file it is redirected from) without its buffer, so do not mix them
   with getchar on the same input. Each first writes out the buffered output
   streams, so that a prompt shows. Ctrl-C is not checked by getch. */

extern int exitfn;

/* The next key, without echo (DOS function 07h); an extended key gives 0
   first and its scan code at the next call. */
getch()
{
  if (exitfn) exitfn();
#asm
 MOV AH,7
 INT 21H
 XOR AH,AH
#endasm
}

/* The next key, echoed to the standard output (DOS function 01h). */
getche()
{
  if (exitfn) exitfn();
#asm
 MOV AH,1
 INT 21H
 XOR AH,AH
#endasm
}

/* 1 when a key (or a character of the redirected input) is waiting, else 0
   (DOS function 0Bh); it does not take the key. */
kbhit()
{
  if (exitfn) exitfn();
#asm
 MOV AH,0BH
 INT 21H
 AND AX,1
#endasm
}

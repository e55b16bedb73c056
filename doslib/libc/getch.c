/* The keyboard through DOS: these read the standard input (the keyboard, or
   the file it is redirected from) without its buffer, so do not mix them
   with getchar on the same input. Each first writes out the buffered output
   streams, so that a prompt shows. Ctrl-C is not checked by getch and
   getche. At the end of a redirected input getch and getche give EOF (-1)
   and kbhit 0, where DOS's own calls would give the last character again
   and again. */

extern int exitfn;

/* The kind of the standard input (DOS function 4400h): bit 80h set for a
   device such as the keyboard, clear for a file; a failure counts as a
   device. */
_hinfo()
{
#asm
 MOV AX,4400H
 XOR BX,BX
 MOV DX,80H
 INT 21H
 MOV AX,DX
#endasm
}

/* The input status of the standard input (DOS function 4406h): 0 for a file
   read to its end, else not 0. */
_hstat()
{
#asm
 MOV AX,4406H
 XOR BX,BX
 INT 21H
 XOR AH,AH
#endasm
}

/* 1 when the standard input is a file read to its end, else 0. */
_inend()
{
  return (_hinfo() & 128) == 0 && _hstat() == 0;
}

/* The next key, without echo (DOS function 07h); an extended key gives 0
   first and its scan code at the next call. */
getch()
{
  if (exitfn) exitfn();
  if (_inend()) return -1;
#asm
 MOV AH,7
 INT 21H
 XOR AH,AH
#endasm
}

/* The next key, as getch gives it, echoed to the standard output (written
   there at once, after what the streams held). DOS function 01h would echo
   to the screen, where a redirected output would not have it. */
getche()
{
  int c;
  c = getch();
  if (c != -1) write(1, &c, 1);
  return c;
}

/* 1 when a key (or a character of the redirected input) is waiting, else 0
   (DOS function 0Bh); it does not take the key. */
kbhit()
{
  if (exitfn) exitfn();
  if (_inend()) return 0;
#asm
 MOV AH,0BH
 INT 21H
 AND AX,1
#endasm
}

/* The I/O ports (IN and OUT), 0 to 65535. */

/* The byte read from the port, 0 to 255. */
inp(port) unsigned port;
{
#asm
 MOV DX,4[BP]
 IN AL,DX
 XOR AH,AH
#endasm
}

/* Writes the low byte of v to the port; gives v. */
outp(port, v) unsigned port, v;
{
#asm
 MOV DX,6[BP]
 MOV AL,4[BP]
 OUT DX,AL
 MOV AX,4[BP]
#endasm
}

/* The word read from the port (and port + 1). */
inpw(port) unsigned port;
{
#asm
 MOV DX,4[BP]
 IN AX,DX
#endasm
}

/* Writes the word v to the port; gives v. */
outpw(port, v) unsigned port, v;
{
#asm
 MOV DX,6[BP]
 MOV AX,4[BP]
 OUT DX,AX
#endasm
}

/* inp and outp by their other names. */
inportb(port) unsigned port;
{
  return inp(port);
}

outportb(port, v) unsigned port, v;
{
  return outp(port, v);
}

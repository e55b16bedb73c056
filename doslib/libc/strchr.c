/* Finding a character. c is taken as an unsigned char. */

/* The first c in s (the zero byte itself when c is 0), or 0. One LODSB a
   byte, with SI kept for the caller. */
strchr(s, c) char *s; int c;
{
#asm
 PUSH SI
 MOV SI,6[BP]
 MOV AH,4[BP]
 CLD
@@schnext:
 LODSB
 CMP AL,AH
 JE @@schhit
 OR AL,AL
 JNZ @@schnext
 XOR AX,AX
 POP SI
 POP BP
 RET
@@schhit:
 LEA AX,-1[SI]
 POP SI
#endasm
}

/* The last c in s (the zero byte itself when c is 0), or 0. */
strrchr(s, c) char *s; int c;
{
  char *last;
  c = c & 255;
  last = 0;
  while (1) {
    if ((*s & 255) == c) last = s;
    if (*s == 0) return last;
    s++;
  }
}

/* The first c among the n bytes at p, or 0. */
memchr(p, c, n) char *p; int c; unsigned n;
{
  c = c & 255;
  while (n) {
    if ((*p & 255) == c) return p;
    p++;
    n--;
  }
  return 0;
}

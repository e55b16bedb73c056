/* The attribute that putch, cputs, cprintf, clrscr and clreol write with:
   the text colour in bits 0-3, the background in bits 4-6, blinking in bit
   7. It starts as light gray on black (7). */
int _txattr = 7;

/* The text colour, 0 to 15, with BLINK (128) added for a blinking one;
   other bits of c are ignored. */
textcolor(c) int c;
{
  _txattr = (_txattr & 112) | (c & 143);
}

/* textbackground (names are significant to 8 characters): the background,
   0 to 7; higher bits of c are ignored. */
textback(c) int c;
{
  _txattr = (_txattr & 143) | ((c & 7) << 4);
}

/* The whole attribute at once, 0 to 255 (colour + background * 16). */
textattr(a) int a;
{
  _txattr = a & 255;
}

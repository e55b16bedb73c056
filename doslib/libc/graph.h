/* Names for the graphics of the C library of mivo: setmode, getmode,
   putpixel, getpixel, hline, fillrect, setpal. The pixel functions draw in
   the VGA's mode 13h: 320 by 200 pixels, one byte each, a colour 0 to 255
   of a palette of 256 entries (red, green and blue, 0 to 63 each). See
   stdio.h on headers. */
#ifndef MODE_TEXT
#define MODE_TEXT 3
#define MODE_VGA 19
#define VGA_W 320
#define VGA_H 200
#endif

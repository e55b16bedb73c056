/* bios: what the BIOS says about this PC, through int86 and intdos: the
   equipment word (INT 11h), the memory below 640 KB (INT 12h), the video
   mode (INT 10h), and the date of the real-time clock (INT 1Ah, in BCD)
   next to DOS's (INT 21h). */

#include <dos.h>

/* A BCD byte (two decimal digits, 4 bits each) as a number. */
bcd(b) int b;
{
    return (b >> 4 & 15) * 10 + (b & 15);
}

main()
{
    int r[NREGS], equip;

    int86(0x11, r, r);
    equip = r[AX];
    printf("equipment word %04X\n", equip);
    printf("  floppy drives  %d\n", equip & 1 ? (equip >> 6 & 3) + 1 : 0);
    printf("  maths chip     %s\n", equip & 2 ? "yes" : "no");
    printf("  video at start %s\n", (equip >> 4 & 3) == 3 ? "monochrome" : "colour");
    printf("  serial ports   %d\n", equip >> 9 & 7);
    printf("  printer ports  %d\n", equip >> 14 & 3);
    int86(0x12, r, r);
    printf("memory           %d KB\n", r[AX]);
    r[AX] = 0x0F00;
    int86(0x10, r, r);
    printf("video mode       %d, %d columns\n", r[AX] & 255, r[AX] >> 8 & 255);
    r[AX] = 0x0400;
    int86(0x1A, r, r);
    if (r[CFLAG])
        printf("clock date       none (no real-time clock)\n");
    else
        printf("clock date       %02d%02d-%02d-%02d\n", bcd(r[CX] >> 8), bcd(r[CX] & 255),
               bcd(r[DX] >> 8), bcd(r[DX] & 255));
    r[AX] = 0x2A00;
    intdos(r, r);
    printf("DOS date         %04d-%02d-%02d\n", r[CX], r[DX] >> 8 & 255, r[DX] & 255);
    exit(0);
}

/* plasma: colours that flow, in the VGA's mode 13h (320 by 200 pixels of
   256 colours), with integer arithmetic only.

       PLASMA [FRAMES]

   Each pixel's colour is the sum of four waves of a table of sines; the
   table is built by turning a point round a circle in small integer steps
   (x -= y / 41, y += x / 41: no floating point, no library). Then the
   palette, a rainbow, turns by one entry a frame, at each vertical retrace,
   for FRAMES frames (default: until a key is pressed). The text screen
   comes back at the end; mivo-dos run --screenshot FILE.png keeps the last
   frame. */

#include <graph.h>
#include <dos.h>

#define STATUS 0x3DA    /* the VGA's input status: bit 3 set in the retrace */

int wave[256];          /* wave[k]: 0 to 63, a sine of period 256 */
int red[256], green[256], blue[256];

/* The sines, from a point turning round a circle of radius 4096: 256 steps
   of 1/41 of a radian are about a whole turn (6.24 of 6.28). */
sines()
{
    int x, y, k;
    x = 4096;
    y = 0;
    for (k = 0; k < 256; ++k) {
        wave[k] = (y + 4096) / 130;
        x = x - y / 41;
        y = y + x / 41;
    }
}

/* A rainbow of 256 colours: red to green to blue and back to red, each
   part 0 to 63 and down again. */
rainbow()
{
    int k, t;
    for (k = 0; k < 256; ++k) {
        t = k % 85 * 3;         /* 0 to 252 within a third */
        if (t > 63 * 4) t = 63 * 4;
        t = t / 4;
        if (k < 85) { red[k] = 63 - t; green[k] = t; blue[k] = 0; }
        else if (k < 170) { red[k] = 0; green[k] = 63 - t; blue[k] = t; }
        else { red[k] = t; green[k] = 0; blue[k] = 63 - t; }
    }
}

/* The palette turned by shift entries. */
palette(shift) int shift;
{
    int k, j;
    for (k = 0; k < 256; ++k) {
        j = (k + shift) & 255;
        setpal(k, red[j], green[j], blue[j]);
    }
}

/* Waits for the start of the next vertical retrace. */
retrace()
{
    while (inp(STATUS) & 8)
        ;
    while (!(inp(STATUS) & 8))
        ;
}

draw()
{
    int x, y, c, dx, dy, d;
    for (y = 0; y < 200; ++y)
        for (x = 0; x < 320; ++x) {
            dx = x - 160;
            dy = y - 100;
            d = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
            c = wave[x & 255] + wave[(y * 2) & 255]
                + wave[(x + y) & 255] + wave[(d * 3) & 255];
            putpixel(x, y, c);
        }
}

main(argc, argv)
int argc, *argv;
{
    int frames, shift;

    frames = argc > 1 ? atoi(argv[1]) : -1;
    if (!setmode(MODE_VGA)) {
        printf("plasma: this adapter has no mode 13h\n");
        exit(1);
    }
    sines();
    rainbow();
    palette(0);
    draw();
    for (shift = 1; frames < 0 ? !kbhit() : shift <= frames; ++shift) {
        retrace();
        palette(shift);
    }
    exit(0);
}

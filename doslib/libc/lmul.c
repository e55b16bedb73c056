/* The full 32-bit product of two unsigned 16-bit numbers: r[0] gets the low
   word, r[1] the high word. Built from 8-bit pieces, since a 16-bit multiply
   keeps only the low word. */
_lmul(a, b, r) unsigned a; unsigned b; unsigned *r;
{
  unsigned a0;
  unsigned a1;
  unsigned b0;
  unsigned b1;
  unsigned mid;
  unsigned midhi;
  unsigned lo;
  unsigned t;
  a0 = a & 255;
  a1 = (a >> 8) & 255;
  b0 = b & 255;
  b1 = (b >> 8) & 255;
  mid = a1 * b0;
  t = a0 * b1;
  midhi = 0;
  mid = mid + t;
  if (mid < t) midhi = 256;
  lo = a0 * b0;
  t = mid << 8;
  r[0] = lo + t;
  r[1] = a1 * b1 + ((mid >> 8) & 255) + midhi + (r[0] < t);
}

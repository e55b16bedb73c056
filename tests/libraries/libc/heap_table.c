/* malloc, free, realloc and calloc on patterns of use whose printed results
   do not depend on addresses: every live block keeps the bytes written into
   it (so no two blocks overlap), realloc keeps the contents, calloc gives
   zeros in memory that was written before, a freed block is used again, and
   the memory taken up to a bound and freed again can be taken again, as
   blocks of the same sizes or as one block of the same total; the host's C
   library must agree. */
#ifdef HOST
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#endif

/* The blocks (mivo has no arrays of pointers: there they are ints, which
   assignment turns into pointers and back). */
#define NSLOT 64
#define NBIG 120
#ifdef HOST
char *slot[NSLOT];
char *big[NBIG];
#else
int slot[NSLOT];
int big[NBIG];
#endif
unsigned len[NSLOT];
int seed[NSLOT];

unsigned sizes[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 31, 32, 64, 100, 255, 256, 1000, 4000 };
#define NSIZES 18

unsigned rnd;

next()
{
  rnd = rnd * 25173 + 13849;
  return (rnd >> 4) & 0x7FF;
}

fill(i) int i;
{
  unsigned k;
  char *p;
  p = slot[i];
  for (k = 0; k < len[i]; k++) p[k] = seed[i] + k * 7;
}

/* 1 when slot i holds what fill wrote (its first n bytes). */
intact(i, n) int i; unsigned n;
{
  unsigned k;
  char *p;
  p = slot[i];
  for (k = 0; k < n; k++)
    if ((p[k] & 255) != ((seed[i] + k * 7) & 255)) return 0;
  return 1;
}

/* The number of live slots whose bytes are not what was written. */
broken()
{
  int i;
  int bad;
  bad = 0;
  for (i = 0; i < NSLOT; i++)
    if (slot[i] && !intact(i, len[i])) bad++;
  return bad;
}

put(i, n) int i; unsigned n;
{
  slot[i] = malloc(n);
  len[i] = n;
  seed[i] = i * 11 + n;
  if (slot[i]) fill(i);
}

drop(i) int i;
{
  free(slot[i]);
  slot[i] = 0;
}

main()
{
  int i;
  int j;
  int k;
  int ok;
  int bad;
  int ops;
  unsigned n;
  char *p;
  char *q;
  char *q2;

  /* the output's buffer first, so that it lies below all the blocks here */
  printf("heap\n");

  /* blocks of every size at once, then holes, then other sizes in them */
  for (i = 0; i < NSIZES; i++) put(i, sizes[i]);
  ok = 0;
  for (i = 0; i < NSIZES; i++) ok += slot[i] != 0;
  printf("sizes: %d of %d, %d broken\n", ok, NSIZES, broken());
  for (i = 0; i < NSIZES; i += 2) drop(i);
  printf("holes: %d broken\n", broken());
  for (i = 0; i < NSIZES; i += 2) put(i, sizes[NSIZES - 1 - i] / 3 + 1);
  printf("refilled: %d broken\n", broken());
  for (i = NSIZES - 1; i >= 0; i--) drop(i);

  /* a freed block is the next block of its size */
  p = malloc(40);
  q = malloc(40);
  free(p);
  q2 = malloc(40);
  printf("reused: %d\n", q2 == p);
  free(p);
  free(q);
  free(0);

  /* realloc: contents kept when growing and shrinking, 0 and its edges */
  put(0, 10);
  put(1, 10);
  for (n = 20; n <= 2000; n = n * 3) {
    p = realloc(slot[0], n);
    ok = p != 0;
    slot[0] = p;
    ok = ok && intact(0, len[0]);
    len[0] = n;
    fill(0);
    printf("realloc %u: %d %d\n", n, ok, intact(1, len[1]));
  }
  p = realloc(slot[0], 5);
  slot[0] = p;
  printf("shrunk: %d\n", p != 0 && intact(0, 5));
  printf("realloc to 0: %d\n", realloc(slot[0], 0) == 0);
  slot[0] = realloc(0, 30);
  len[0] = 30;
  fill(0);
  printf("realloc of 0: %d %d\n", slot[0] != 0, broken());
  drop(0);
  drop(1);

  /* realloc into a free block after it, past it, and shrinking, with the
     blocks around it kept */
  put(0, 40);
  put(1, 60);
  put(2, 40);
  put(3, 20);
  drop(1);
  for (n = 50; n <= 200; n += 50) {
    k = len[0];
    slot[0] = realloc(slot[0], n);
    ok = slot[0] != 0 && intact(0, k);
    len[0] = n;
    fill(0);
    printf("realloc %u between: %d %d\n", n, ok, broken());
  }
  slot[0] = realloc(slot[0], 8);
  len[0] = 8;
  put(1, 30);
  printf("after shrinking: %d %d\n", slot[1] != 0, broken());
  for (i = 0; i < 4; i++) drop(i);

  /* calloc in memory that was written before */
  for (i = 0; i < 8; i++) {
    put(i, 50 + i * 30);
    p = slot[i];
    memset(p, 0xA5, len[i]);
  }
  for (i = 0; i < 8; i++) drop(i);
  ok = 1;
  for (i = 0; i < 8; i++) {
    p = calloc(10 + i * 15, 3);
    for (k = 0; k < (10 + i * 15) * 3; k++)
      if (p[k]) ok = 0;
    slot[i] = p;
  }
  printf("calloc zeros: %d\n", ok);
  q = calloc(0, 5);
  printf("calloc 0: %d\n", q != 0);
  free(q);
  for (i = 0; i < 8; i++) drop(i);

  /* a random mix of malloc, free and realloc over the slots */
  rnd = 7;
  bad = 0;
  ops = 0;
  for (j = 0; j < 1000; j++) {
    i = next() % NSLOT;
    n = next() % 120;
    if (slot[i] == 0) put(i, n);
    else if (next() & 1) drop(i);
    else {
      k = len[i] < n ? len[i] : n;
      p = realloc(slot[i], n);
      if (n == 0) {
        slot[i] = 0;
      } else if (p) {
        slot[i] = p;
        if (!intact(i, k)) bad++;
        len[i] = n;
        fill(i);
      }
    }
    ops++;
    if ((j & 127) == 0) bad += broken();
  }
  printf("mix: %d operations, %d broken\n", ops, bad + broken());
  for (i = 0; i < NSLOT; i++) drop(i);

  /* up to a bound, all given back, then again: as many blocks, and as one */
  for (k = 0; k < NBIG; k++) {
    big[k] = malloc(500);
    if (big[k] == 0) break;
  }
  printf("blocks of 500: %d\n", k >= 20);
  for (i = 1; i < k; i += 2) free(big[i]);
  for (i = 0; i < k; i += 2) free(big[i]);
  ok = 1;
  for (i = 0; i < k; i++) {
    big[i] = malloc(500);
    if (big[i] == 0) ok = 0;
  }
  printf("again: %d\n", ok);
  for (i = k - 1; i >= 0; i--) free(big[i]);
  p = malloc(k * 500);
  printf("as one: %d\n", p != 0);
  free(p);
  return 0;
}

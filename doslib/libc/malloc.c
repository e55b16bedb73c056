/* malloc and free over the memory between the data and the stack. The heap
   is a row of blocks from _heapbot to _heaptop, each led by a word holding
   its size in bytes (header included, always even) with bit 0 set while the
   block is in use. */

char *_heapbot;
char *_heaptop;

/* A block of at least n bytes, or 0 when the memory is used up. */
malloc(n) unsigned n;
{
  char *p;
  int *h;
  int *q;
  unsigned size;
  unsigned need;
  if (n > 65000) return 0;
  need = (n + 3) & ~1;
  if (_heapbot == 0) {
    _heapbot = sbrk(0);
    _heaptop = _heapbot;
  }
  for (p = _heapbot; p < _heaptop; p = p + (size & ~1)) {
    h = p;
    size = *h;
    if (size & 1) continue;
    /* join the free blocks that follow */
    while (p + size < _heaptop) {
      q = p + size;
      if (*q & 1) break;
      size = size + *q;
    }
    *h = size;
    if (size >= need) {
      if (size - need >= 4) {
        q = p + need;
        *q = size - need;
        size = need;
      }
      *h = size | 1;
      return p + 2;
    }
  }
  p = sbrk(need);
  if (p == -1) return 0;
  h = p;
  *h = need | 1;
  _heaptop = p + need;
  return p + 2;
}

/* Gives a block from malloc back; free(0) does nothing. */
free(p) char *p;
{
  int *h;
  if (p == 0) return;
  h = p - 2;
  *h = *h & ~1;
}

/* A block for n items of size bytes, filled with zero bytes; 0 when the
   memory is used up or n * size does not fit in 16 bits. */
calloc(n, size) unsigned n; unsigned size;
{
  char *p;
  if (size && n > 65535 / size) return 0;
  p = malloc(n * size);
  if (p) memset(p, 0, n * size);
  return p;
}

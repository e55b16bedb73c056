/* Pseudo-random numbers: the C standard's portable generator, so a seed
   gives the same numbers everywhere. Its 32-bit state is kept in two words
   (_rhi, _rlo), since there is no long. */

unsigned _rhi;
unsigned _rlo = 1;

/* The next number, 0 to 32767 (RAND_MAX): next = next * 1103515245 + 12345,
   the result the bits 16 to 30 of next. */
rand()
{
  unsigned r[2];
  unsigned hi;
  _lmul(_rlo, 0x4E6D, r);
  hi = r[1] + _rhi * 0x4E6D + _rlo * 0x41C6;
  _rlo = r[0] + 12345;
  if (_rlo < 12345) hi++;
  _rhi = hi;
  return _rhi & 0x7FFF;
}

/* Starts the sequence again from seed; without srand it starts from 1. */
srand(seed) unsigned seed;
{
  _rhi = 0;
  _rlo = seed;
}

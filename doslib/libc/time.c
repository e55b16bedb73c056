/* The seconds since 1 January 1970, 00:00:00, of the DOS clock (local
   time; there are no time zones). There is no long: when t is not 0, t[0]
   gets the low word and t[1] the high word. Gives the low word. Good from
   1980 to 2099. */

/* time(t): see above; the date is read again when the day changed while
   the clock was read. */
time(t) unsigned *t;
{
  int d[3];
  int e[3];
  int c[4];
  unsigned days;
  unsigned y;
  unsigned r[2];
  unsigned s[2];
  unsigned lo;
  unsigned *m;
  unsigned before[12];
  getdate(d);
  gettime(c);
  getdate(e);
  if (e[2] != d[2]) {
    gettime(c);
    d[0] = e[0];
    d[1] = e[1];
    d[2] = e[2];
  }
  m = before;
  m[0] = 0; m[1] = 31; m[2] = 59; m[3] = 90; m[4] = 120; m[5] = 151;
  m[6] = 181; m[7] = 212; m[8] = 243; m[9] = 273; m[10] = 304; m[11] = 334;
  y = d[0] - 1;
  days = 365 * (d[0] - 1970) + y / 4 - y / 100 + y / 400 - 477;
  days = days + m[d[1] - 1] + d[2] - 1;
  y = d[0];
  if (d[1] > 2 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) days++;
  /* days * 86400 = days * 20864 + days * 65536 */
  _lmul(days, 20864, r);
  r[1] = r[1] + days;
  _lmul(c[0], 3600, s);
  lo = r[0] + s[0];
  r[1] = r[1] + s[1] + (lo < s[0]);
  r[0] = lo;
  lo = r[0] + c[1] * 60 + c[2];
  r[1] = r[1] + (lo < r[0]);
  r[0] = lo;
  if (t) {
    t[0] = r[0];
    t[1] = r[1];
  }
  return r[0];
}

/* Small whole programs: a prime sieve, quicksort, binary search, string
   reversal in place, and sorting strings held as addresses in an int array. */
char sieve[200];
int data[12] = {42, -7, 19, 0, 300, -32768, 32767, 5, 5, -1, 88, 13};
int words[5];

primes(n) int n;
{
  int i;
  int j;
  int count;
  count = 0;
  /* Every call marks its range again, so the second call in main is not affected by the first; n
     may be at most 200, the size of sieve. */
  for (i = 2; i < n; i++) sieve[i] = 1;
  for (i = 2; i < n; i++)
    if (sieve[i]) {
      count++;
      for (j = i + i; j < n; j = j + i) sieve[j] = 0;
    }
  return count;
}

quick(a, lo, hi) int *a; int lo; int hi;
{
  int i;
  int j;
  int p;
  int t;
  if (lo >= hi) return;
  /* The pivot is copied by value, because the swaps below may move its element. */
  p = a[(lo + hi) / 2];
  i = lo;
  j = hi;
  /* Both scans stop at a value equal to the pivot, which keeps them inside lo..hi without a bounds
     test. */
  while (i <= j) {
    while (a[i] < p) i++;
    while (a[j] > p) j--;
    if (i <= j) {
      t = a[i];
      a[i] = a[j];
      a[j] = t;
      i++;
      j--;
    }
  }
  quick(a, lo, j);
  quick(a, i, hi);
}

find(a, n, v) int *a; int n; int v;
{
  int lo;
  int hi;
  int mid;
  lo = 0;
  hi = n - 1;
  while (lo <= hi) {
    mid = (lo + hi) >> 1;
    if (a[mid] == v) return mid;
    if (a[mid] < v) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

reverse(s) char *s;
{
  char *e;
  char c;
  /* For an empty string e lies before s, so the loop does not run. */
  e = s + strlen(s) - 1;
  while (s < e) {
    c = *s;
    *s++ = *e;
    *e-- = c;
  }
}

main()
{
  int i;
  int j;
  int t;
  char text[20];
  printf("%d %d\n", primes(100), primes(200));
  quick(data, 0, 11);
  for (i = 0; i < 12; i++) printf("%d ", data[i]);
  /* find needs the order quick has just made: 300 is at index 10, -32768 at 0, and 6 is absent,
     giving -1. */
  printf("\n%d %d %d\n", find(data, 12, 300), find(data, 12, -32768), find(data, 12, 6));
  strcpy(text, "stressed");
  reverse(text);
  printf("%s\n", text);
  words[0] = "pear";
  words[1] = "apple";
  words[2] = "fig";
  words[3] = "banana";
  words[4] = "apricot";
  for (i = 0; i < 5; i++)
    for (j = 0; j < 4 - i; j++)
      if (strcmp(words[j], words[j + 1]) > 0) {
        t = words[j];
        words[j] = words[j + 1];
        words[j + 1] = t;
      }
  for (i = 0; i < 5; i++) printf("%s ", words[i]);
  printf("\n");
}

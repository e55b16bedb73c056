/* qsort and bsearch on ints and on strings (through function pointers),
   and qsort of more than 32767 items; the host's C library must agree. */
#ifdef HOST
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#endif

int nums[12];
char words[60];
#define BIG 40000
char *big;

intcmp(a, b) int *a; int *b;
{
  return *a < *b ? -1 : *a > *b;
}

charcmp(a, b) char *a; char *b;
{
  return *a - *b;
}

/* Orders names kept in 6-byte slots. */
namecmp(a, b) char *a; char *b;
{
  return strcmp(a, b);
}

main()
{
  int i;
  int key;
  int *p;
  char *w;
  unsigned u;
  unsigned bad;
  for (i = 0; i < 12; i++) nums[i] = (i * 37 + 13) % 101 - 50;
  nums[5] = nums[9];
  qsort(nums, 12, sizeof(int), intcmp);
  for (i = 0; i < 12; i++) printf("%d ", nums[i]);
  printf("\n");
  for (key = -50; key <= 50; key = key + 9) {
    p = bsearch(&key, nums, 12, sizeof(int), intcmp);
    printf("%d:%d ", key, p ? *p == key : -1);
  }
  printf("\n");
  strcpy(words, "pear");
  strcpy(words + 6, "fig");
  strcpy(words + 12, "apple");
  strcpy(words + 18, "kiwi");
  strcpy(words + 24, "date");
  strcpy(words + 30, "lime");
  qsort(words, 6, 6, namecmp);
  for (i = 0; i < 6; i++) printf("%s ", words + i * 6);
  printf("\n");
  w = bsearch("kiwi", words, 6, 6, namecmp);
  printf("%d %d\n", w ? (w - words) / 6 : -1, bsearch("plum", words, 6, 6, namecmp) == 0);
  qsort(nums, 0, sizeof(int), intcmp);
  qsort(nums, 1, sizeof(int), intcmp);
  printf("%d %d\n", nums[0], bsearch(&key, nums, 0, sizeof(int), intcmp) == 0);
  /* Item numbers past 32767: the letters z to a over and over, sorted. Each
     place where the letter changes, the first and the last letter, and the
     count of neighbours out of order. */
  big = malloc(BIG);
  key = 0;
  for (u = 0; u < BIG; u++) {
    big[u] = 'z' - key;
    key = (key + 1) % 26;
  }
  qsort(big, BIG, 1, charcmp);
  bad = 0;
  for (u = 1; u < BIG; u++) {
    if (big[u - 1] > big[u]) bad++;
    if (big[u - 1] != big[u]) printf("%c%u ", big[u], u);
  }
  printf("%c%c %u\n", big[0], big[BIG - 1], bad);
  return 0;
}

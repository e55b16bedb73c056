/* A switch with forty cases in an order of its own, values spread over the
   whole 16-bit range, and a default. */
pick(n) int n;
{
  /* Each case returns, so none falls through. The label and value pairs reach the dispatch table
     in this unsorted order, so a lookup that relied on ascending values would miss some. */
  switch (n) {
    case -8199:
      return 9;
    case 666:
      return 18;
    case 18747:
      return 31;
    case -29152:
      return 32;
    case 40:
      return 40;
    case 185:
      return 5;
    case 1406:
      return 38;
    case -1822:
      return 2;
    case -30363:
      return 1;
    /* Many labels are 37 times their result, as here: 5 * 37 is 185. */
    case -20541:
      return 7;
    case -26419:
      return 29;
    case 22:
      return 22;
    case 222:
      return 6;
    case 13:
      return 13;
    case 12199:
      return 27;
    case 518:
      return 14;
    case 1332:
      return 36;
    case 148:
      return 4;
    /* The lowest 16-bit value, 0x8000, which is its own negative when arithmetic wraps. */
    case -32768:
      return 39;
    case -30974:
      return 34;
    case -23686:
      return 26;
    case -13665:
      return 15;
    case 407:
      return 11;
    case 1221:
      return 33;
    case 17:
      return 17;
    case 370:
      return 10;
    case 703:
      return 19;
    case 3:
      return 3;
    case 296:
      return 8;
    case 925:
      return 25;
    case 851:
      return 23;
    case 12:
      return 12;
    case 592:
      return 16;
    case -18220:
      return 20;
    case -21864:
      return 24;
    case 1369:
      return 37;
    case 1110:
      return 30;
    case 777:
      return 21;
    case 28:
      return 28;
    case 25295:
      return 35;
    /* Reached when no table entry matches; 0 differs from every case's result, so a missed case
       shows. */
    default:
      return 0;
  }
}

main()
{
  int sum;
  sum = 0;
  /* Each result is multiplied by the number expected, so a correct run adds the squares of 1 to
     40, which is 22140 and still fits a signed int. Two swapped results would show too: exchanging
     1 and 2 gives 2 + 2 instead of 1 + 4. */
  sum = sum + pick(-30363) * 1;
  sum = sum + pick(-1822) * 2;
  sum = sum + pick(3) * 3;
  sum = sum + pick(148) * 4;
  sum = sum + pick(185) * 5;
  sum = sum + pick(222) * 6;
  sum = sum + pick(-20541) * 7;
  sum = sum + pick(296) * 8;
  sum = sum + pick(-8199) * 9;
  sum = sum + pick(370) * 10;
  sum = sum + pick(407) * 11;
  sum = sum + pick(12) * 12;
  sum = sum + pick(13) * 13;
  sum = sum + pick(518) * 14;
  sum = sum + pick(-13665) * 15;
  sum = sum + pick(592) * 16;
  sum = sum + pick(17) * 17;
  sum = sum + pick(666) * 18;
  sum = sum + pick(703) * 19;
  sum = sum + pick(-18220) * 20;
  sum = sum + pick(777) * 21;
  sum = sum + pick(22) * 22;
  sum = sum + pick(851) * 23;
  sum = sum + pick(-21864) * 24;
  sum = sum + pick(925) * 25;
  sum = sum + pick(-23686) * 26;
  sum = sum + pick(12199) * 27;
  sum = sum + pick(28) * 28;
  sum = sum + pick(-26419) * 29;
  sum = sum + pick(1110) * 30;
  sum = sum + pick(18747) * 31;
  sum = sum + pick(-29152) * 32;
  sum = sum + pick(1221) * 33;
  sum = sum + pick(-30974) * 34;
  sum = sum + pick(25295) * 35;
  sum = sum + pick(1332) * 36;
  sum = sum + pick(1369) * 37;
  sum = sum + pick(1406) * 38;
  sum = sum + pick(-32768) * 39;
  sum = sum + pick(40) * 40;
  /* Prints 22140 0 39: 12345 has no case and takes the default. */
  printf("%d %d %d\n", sum, pick(12345), pick(-32768));
}

/* Prints the primes below 200, found with a sieve. */

#define LIMIT 200

char sieve[LIMIT];
int count;

/* Writes a non-negative number in decimal. */
putnum(n)
int n;
{
    if (n >= 10)
        putnum(n / 10);
    putchar('0' + n % 10);
}

main()
{
    int i, j;

    for (i = 2; i < LIMIT; ++i) {
        if (sieve[i])
            continue;
        putnum(i);
        putchar(++count % 10 ? ' ' : '\n');
        for (j = i + i; j < LIMIT; j += i)
            sieve[j] = 1;
    }
    putchar('\n');
}

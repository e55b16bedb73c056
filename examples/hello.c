/* The smallest complete program: one string, one call. */

main()
{
    puts("Hello, world!");
}

/* A program that never ends: mivo-dos run stops it at its time limit (here 3
   seconds, from timelimit.opts) with status 124, after the line it printed. */

main()
{
    puts("looping");
    for (;;)
        ;
}

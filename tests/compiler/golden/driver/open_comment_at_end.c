int x; int y;
main() { x = 1; return 2; } int z; /* never closed
int lost;

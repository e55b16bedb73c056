/* Included from shared.h: the lines after its #include are read too. */
#define LIMIT 3
extern int *last;

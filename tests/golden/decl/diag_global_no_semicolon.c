/* Leaves out the semicolon between two global declarations. */
int x
int y;

/* Declares a global array with the negative size -3. */
int b[-3];

/* Initializes a global int with a string instead of a number. */
int k = "ab";

/* Defines the global shared and a function that stores into it. */
int shared;
first() { shared = 1; }

/* Declares a global array with neither a size nor an initializer. */
int a[];

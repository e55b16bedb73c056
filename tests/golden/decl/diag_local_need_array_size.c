/* Declares a local array without a size and stores into it. */
f() { char buf[]; buf[0] = 1; }

/* Declares a function inside the body of another function. */
f() { int g(); }

/* Gives a local variable an initializer in its declaration. */
f() { int a = 5; }

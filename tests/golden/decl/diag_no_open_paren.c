f a) int a; { }

/* gets is declared and then defined; puts and undeclared are only called. */
int puts();
int gets();
main()
{
  undeclared(1);
  puts("x");
}
gets()
{
}

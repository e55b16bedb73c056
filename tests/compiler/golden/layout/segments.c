/* Functions and globals in turn, so code and data alternate. */
f()
{
}
g()
{
}
int v;
h()
{
}
char c = 200;

/* A global, an empty function and a void function storing into the global. */
int x;
f()
{
}
void g() { x = 1; }

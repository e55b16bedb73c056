/* Two strings of ten and eleven bytes, counting the terminator. */
ten()
{
  puts("abcdefghi");
}
eleven()
{
  puts("abcdefghij");
}

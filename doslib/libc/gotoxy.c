/* The cursor of the text screen, from (1, 1) at the top left. */

/* Puts the cursor at column x, line y; a place off the screen is ignored
   (the cursor stays). */
gotoxy(x, y) int x, y;
{
  if (x < 1 || y < 1 || x > _cols() || y > _rows()) return;
  _setcur(x - 1, y - 1);
}

/* The cursor's column, from 1. */
wherex()
{
  return (_getcur() & 255) + 1;
}

/* The cursor's line, from 1. */
wherey()
{
  return ((_getcur() >> 8) & 255) + 1;
}

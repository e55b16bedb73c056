/* Holds a lone break, with no loop or switch around it. */
f() {
  break;
}

/* Strings with an odd byte count: five for the array, three for the int. */
char t[] = "abcd";
int k = "ab";

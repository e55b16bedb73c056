/* Names for the C library of mivo: the character classes (isalpha isdigit
   isalnum isspace isupper islower isxdigit isprint isgraph ispunct iscntrl,
   toupper tolower) are functions of one int and need no names. See stdio.h
   on headers. */
#ifndef EOF
#define EOF -1
#endif

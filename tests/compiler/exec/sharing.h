/* What the files of the sharing test share: every file includes it, the one
   that defines the globals too, so each name has one declaration for all. */
#define SLOTS 4
extern int nslots;
extern int slots[];
extern char title[];

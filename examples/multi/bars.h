/* bars.h: how report.c draws a bar; only report.c includes it. */

#define BAR '*'
#define MAXBAR 40

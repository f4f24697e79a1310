// TEMPORARY: placeholders for the listing and table export until they are built;
// the helper that builds them deletes this file.
#include "files/files.h"
#include "frontend.h"
void printfile(const char *, int, int, int, int) { show_error("printfile: not built yet"); }
void write_table(const char *, int, int, int, int) { show_error("write_table: not built yet"); }
void write_escaped(FILE *out, const char *text, int) { fputs(text, out); }

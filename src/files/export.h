// What the listing (listing.cpp) and the table writer (table_export.cpp) share:
// opening their output under the default name with the overwrite question, the text
// of a cell's number, and the rectangle they may read.
#pragma once
#include <cstdio>
#include <sys/types.h>

struct Cell;

enum { EXPORT_TEXT_SIZE = 1024 };  // the number formatters' output buffer

// 1 (the default): the listing writes a row that is all ASCII straight into its
// bytes, and puts runs of ASCII characters in at once in the others; 0: every row
// in display columns, one character at a time, the slower path that the tests
// compare it with.
extern int listing_ascii_runs;

// An open export: the stream, the child of a "|command" and the name used (owned
// when derived from cur_file).
struct ExportOutput {
  FILE *out;
  pid_t child;
  const char *name;
  char *derived;
};

// Opens the output of an export. An empty name becomes cur_file with extension
// (none when extension is null); writing over cur_file needs a yes. 0 when open;
// -1 when stopped (the reason shown, nothing left to release).
int export_open(const char *name, const char *extension, ExportOutput *exp);
// Closes the stream (checked; a file replaces its target only now) and releases
// the derived name.
void export_close(ExportOutput *exp);

// The text of a cell's number as the display makes it: the cell's picture or its
// column's format; asterisks of the column width when the formatter cannot make
// it. Returns 1 for a number, 0 when the cell's error state makes it "ERROR" or
// "INVALID" (copied to buf unpadded).
int export_number_text(const Cell *cell, int col, char *buf);

// Puts the corners in order and inside the allocated table.
void export_clip(int *row0, int *col0, int *row1, int *col1);

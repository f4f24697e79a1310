// The statements that read and write files:
//   "get" name | "merge" name | "mdir" name
//   "put" name [range] | "write" name [range] | "tbl" name [range]
// Loading and saving use line_buf themselves (a loaded file's lines are parsed
// there), so the line being parsed and the parser's state are kept aside while
// they run and put back afterwards.
#include <cstring>
#include "files/files.h"
#include "formula/parser.h"
#include "formula/parser_statements.h"
#include "formula/saved_line.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// "get" name | "merge" name
void stmt_load(int replace) {
  char *name = parse_name();
  if (!name)
    return;
  if (!parser_at_end()) {
    zarnxfree(name);
    return;
  }
  SavedLine saved;
  line_keep(&saved);
  load_file(name, replace);
  line_restore(&saved);
  zarnxfree(name);
}

// "mdir" name: the name is kept as the macro directory.
void stmt_mdir() {
  char *name = parse_name();
  if (!name)
    return;
  if (!parser_at_end()) {
    zarnxfree(name);
    return;
  }
  undo_note_options();
  if (!mdir || strcmp(mdir, name) != 0)
    modified++;
  if (mdir)
    zarnxfree(mdir);
  mdir = name;
}

static void output_run(int kind, const char *name, int row0, int col0, int row1, int col1) {
  switch (kind) {
    case K_PUT: save_file(name, row0, col0, row1, col1); break;
    case K_WRITE: printfile(name, row0, col0, row1, col1); break;
    default: write_table(name, row0, col0, row1, col1); break;
  }
}

// "put", "write", "tbl": name [range]; without a range the whole used extent.
void stmt_output(int kind) {
  char *name = parse_name();
  if (!name)
    return;
  RangeRef r;
  int has_range = parser_at_area();
  if ((has_range && !parse_range(&r)) || !parser_at_end()) {
    zarnxfree(name);
    return;
  }
  int row0 = 0, col0 = 0, row1 = table.last_row, col1 = table.last_col;
  if (has_range) {
    row0 = r.first.cell->row, col0 = r.first.cell->col;
    row1 = r.second.cell->row, col1 = r.second.cell->col;
  }
  SavedLine saved;
  line_keep(&saved);
  output_run(kind, name, row0, col0, row1, col1);
  line_restore(&saved);
  zarnxfree(name);
}

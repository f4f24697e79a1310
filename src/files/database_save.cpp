// Saving a database: the file layout (header, options line, column formats, hidden
// rows and columns, range names, macro directory, the cells, the cursor) and
// save_file, which writes it to a file or a command.
#include <cstdio>
#include <cstring>
#include "files/files.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "formula/saved_line.h"
#include "frontend.h"
#include "session/session.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// --- the options line ---

// The word of a table style; any other non-zero value writes "0".
static const char *options_style_word(int style) {
  static const char *const words[] = {"0", "tbl", "latex", "tex", "slatex", "frame", "csv", "tsv"};
  return style >= 1 && style <= 7 ? words[style] : "0";
}

static bool options_differ() {
  return !autocalc || iterations != 10 || calc_order != ORDER_BY_ROWS || numeric_mode || prescale != 1.0 ||
         extfun || !cell_cursor || !show_top_line || tblstyle || craction || rowlimit != -1 ||
         collimit != -1;
}

void write_options_line(FILE *out) {
  if (!options_differ())
    return;
  fputs("set", out);
  if (!autocalc)
    fputs(" !autocalc", out);
  if (iterations != 10)
    fprintf(out, " iterations = %d", iterations);
  if (calc_order != ORDER_BY_ROWS)
    fputs(" bycols", out);
  if (numeric_mode)
    fputs(" numeric", out);
  if (prescale != 1.0)
    fputs(" prescale", out);
  if (extfun)
    fputs(" extfun", out);
  if (!cell_cursor)
    fputs(" !cellcur", out);
  if (!show_top_line)
    fputs(" !toprow", out);
  if (tblstyle)
    fprintf(out, " tblstyle = %s", options_style_word(tblstyle));
  if (craction)
    fprintf(out, " craction = %d", craction);
  if (rowlimit >= 0)
    fprintf(out, " rowlimit = %d", rowlimit);
  if (collimit >= 0)
    fprintf(out, " collimit = %d", collimit);
  putc('\n', out);
}

// --- columns, rows and names ---

static void write_column_formats(FILE *out) {
  for (int c = 0; c < table.alloc_cols; c++) {
    if (table.col_width[c] != DEFAULT_COL_WIDTH ||
        table.col_precision[c] != DEFAULT_COL_PRECISION || table.col_format[c] != 0)
      fprintf(out, "format %s %d %d %d\n", column_name(c), table.col_width[c],
              table.col_precision[c], table.col_format[c]);
  }
}

static void write_hidden(FILE *out, int row0, int col0, int row1, int col1) {
  for (int c = col0; c <= col1; c++)
    if (table.col_is_hidden[c])
      fprintf(out, "hide %s\n", column_name(c));
  for (int r = row0; r <= row1; r++)
    if (table.row_is_hidden[r])
      fprintf(out, "hide %d\n", r);
}

// One corner as "$A$0", "A0" and so on.
static void write_corner(FILE *out, const CellRef &ref) {
  fprintf(out, "%s%s%s%d", ref.flags & FIXED_COL ? "$" : "", column_name(ref.cell->col),
          ref.flags & FIXED_ROW ? "$" : "", ref.cell->row);
}

// Moves the flag bits `bit` of a and b to the other corner.
static void write_swap_flag(CellRef &a, CellRef &b, int bit) {
  int fa = a.flags & bit, fb = b.flags & bit;
  a.flags = (a.flags & ~bit) | fb;
  b.flags = (b.flags & ~bit) | fa;
}

// The corners of a range name as "A$0:C4". Reading "define" orders the corners
// again and, where both lie in one row (or column), gives the first corner the
// flag written on the second and the other way round; so on such a tie the flags
// are written crossed, and the name reads back with the flags it has. (Written
// as they are, a name for B3:$B$3 would come back as $B$3:B3 and mean another
// range to every formula that copies it.)
static void write_range_corners(FILE *out, RangeRef range) {
  if (range.first.cell->row == range.second.cell->row)
    write_swap_flag(range.first, range.second, FIXED_ROW);
  if (range.first.cell->col == range.second.cell->col)
    write_swap_flag(range.first, range.second, FIXED_COL);
  write_corner(out, range.first);
  putc(':', out);
  write_corner(out, range.second);
}

// The "define" lines, oldest name first: reading them back defines the names in
// their original order, so the newest is again the one preferred when a formula
// that refers to its cells is printed. (Newest first would reverse the order at
// every save and load.)
static void write_names(FILE *out) {
  const RangeName *r = range_names;
  while (r && r->next)
    r = r->next;
  for (; r; r = r->prev) {
    fprintf(out, "define \"%s\" ", r->name);
    if (r->is_range) {
      write_range_corners(out, r->range);
    } else {
      write_corner(out, r->range.first);
    }
    putc('\n', out);
  }
}

// --- cells ---

// Writes the line the builder left in line_buf, whole: the line grew to hold it.
static void write_built_line(FILE *out) {
  fwrite(line_buf, 1, size_t(line_pos), out);
  putc('\n', out);
}

static void write_cell(FILE *out, const Cell *cell, int row, int col) {
  if (cell->label || (cell->flags & CELL_STREXPR)) {
    edit_line_label(row, col);
    write_built_line(out);
  }
  if (cell->flags & CELL_VALID) {
    edit_line_let(row, col);
    write_built_line(out);
  }
  if (cell->format) {
    edit_line_fmt(row, col);
    write_built_line(out);
  }
  if (cell->flags & CELL_LOCKED)
    fprintf(out, "lock %s%d\n", column_name(col), row);
}

static void write_cells(FILE *out, int row0, int col0, int row1, int col1) {
  for (int r = row0; r <= row1; r++) {
    for (int c = col0; c <= col1; c++) {
      const Cell *cell = table.rows[r][c];
      if (cell)
        write_cell(out, cell, r, c);
    }
  }
}

// Clamps the rectangle to the allocated table and puts its corners in order.
static void write_clamp(int *row0, int *col0, int *row1, int *col1) {
  CellRect r = table_clip(*row0, *col0, *row1, *col1);
  *row0 = r.r1, *col0 = r.c1, *row1 = r.r2, *col1 = r.c2;
}

void write_database(FILE *out, int row0, int col0, int row1, int col1) {
  // The line builders use the one command line; whoever called us keeps theirs.
  SavedLine saved;
  line_keep(&saved);
  write_clamp(&row0, &col0, &row1, &col1);
  fputs("# This data file was generated by the Zarn.\n"
        "# You almost certainly shouldn't edit it.\n\n", out);
  write_options_line(out);
  write_column_formats(out);
  write_hidden(out, row0, col0, row1, col1);
  write_names(out);
  if (mdir)
    fprintf(out, "mdir \"%s\"\n", mdir);
  write_cells(out, row0, col0, row1, col1);
  if (rndinfinity)
    fputs("set rndinfinity\n", out);
  fprintf(out, "goto %s\n", cell_name(cursor_row, cursor_col));
  line_restore(&saved);
}

// --- save_file ---

static const char *skip_blanks(const char *s) {
  while (*s == ' ' || *s == '\t')
    s++;
  return s;
}

// Ends a save to a file: the name, the counter and the message.
static void save_done(const char *given) {
  snprintf(cur_file, sizeof cur_file, "%s", given);
  modified = 0;
  undo_mark_saved();
  show_error("File \"%s\" written.", cur_file);
}

int save_file(const char *name, int row0, int col0, int row1, int col1) {
  if (encrypt_files)
    return cwritefile(name, row0, col0, row1, col1);
  char given[FILE_NAME_SIZE];
  snprintf(given, sizeof given, "%s", name && name[0] ? name : cur_file);
  bool is_pipe = *skip_blanks(given) == '|';
  char expanded[FILE_NAME_SIZE];
  snprintf(expanded, sizeof expanded, "%s", skip_blanks(given));
  if (!is_pipe && !expand_home(expanded)) {
    output_failures++;
    show_error("Can't create file \"%s\"", expanded);
    return -1;
  }
  pid_t child;
  FILE *out = open_output(given, &child);
  if (!out) {
    output_report_open_failure(given);
    return -1;
  }
  write_database(out, row0, col0, row1, col1);
  if (close_output(out, child) != 0)
    return -1;
  if (!is_pipe)
    save_done(given);
  return 0;
}

// Saving a database: the file layout (header, options line, column formats, hidden
// rows and columns, range names, macro directory, the cells, the cursor) and
// save_file, which writes it to a file or a command.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "files/block_writer.h"
#include "files/files.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "formula/saved_line.h"
#include "frontend.h"
#include "sheet/cursor.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// --- the options line ---

// The word of a table style; any other non-zero value writes "0".
static const char *options_style_word(int style) {
  static const char *const words[] = {"0", "tbl", "latex", "tex", "slatex", "frame", "csv", "tsv", "xlsx", "ods"};
  return style >= 1 && style <= 9 ? words[style] : "0";
}

static bool options_differ() {
  return !autocalc || iterations != 10 || calc_order != ORDER_BY_ROWS || numeric_mode || prescale != 1.0 ||
         extfun || !cell_cursor || !show_top_line || tblstyle || craction || rowlimit != -1 ||
         collimit != -1;
}

static void options_write(BlockWriter *w) {
  if (!options_differ())
    return;
  block_puts(w, "set");
  if (!autocalc)
    block_puts(w, " !autocalc");
  if (iterations != 10)
    block_printf(w, " iterations = %d", iterations);
  if (calc_order != ORDER_BY_ROWS)
    block_puts(w, " bycols");
  if (numeric_mode)
    block_puts(w, " numeric");
  if (prescale != 1.0)
    block_puts(w, " prescale");
  if (extfun)
    block_puts(w, " extfun");
  if (!cell_cursor)
    block_puts(w, " !cellcur");
  if (!show_top_line)
    block_puts(w, " !toprow");
  if (tblstyle)
    block_printf(w, " tblstyle = %s", options_style_word(tblstyle));
  if (craction)
    block_printf(w, " craction = %d", craction);
  if (rowlimit >= 0)
    block_printf(w, " rowlimit = %d", rowlimit);
  if (collimit >= 0)
    block_printf(w, " collimit = %d", collimit);
  block_putc(w, '\n');
}

// The titles have a line of their own, so that a reader that does not know them
// loses that line only, not the other options.
static void titles_write(BlockWriter *w) {
  if (title_rows > 0 && title_cols > 0)
    block_printf(w, "set titlerows = %d titlecols = %d\n", title_rows, title_cols);
  else if (title_rows > 0)
    block_printf(w, "set titlerows = %d\n", title_rows);
  else if (title_cols > 0)
    block_printf(w, "set titlecols = %d\n", title_cols);
}

void write_options_line(FILE *out) {
  BlockWriter w;
  block_start(&w, out);
  options_write(&w);
  block_finish(&w);
}

// --- columns, rows and names ---

static void write_column_formats(BlockWriter *w) {
  for (int c = 0; c < table.alloc_cols; c++) {
    if (table.col_width[c] != DEFAULT_COL_WIDTH ||
        table.col_precision[c] != DEFAULT_COL_PRECISION || table.col_format[c] != 0)
      block_printf(w, "format %s %d %d %d\n", column_name(c), table.col_width[c],
                   table.col_precision[c], table.col_format[c]);
  }
}

// A save of the whole sheet (its used extent) writes the hidden rows and columns
// beyond that extent too: they are part of the sheet although no cell is written
// there, and the extent itself can shrink on reload (empty cells made by reads are
// not saved), so a hide line left out once would be lost at the next save. A save
// of a range writes only the hidden ones inside it.
static void write_hidden(BlockWriter *w, int row0, int col0, int row1, int col1) {
  if (row0 == 0 && col0 == 0 && row1 == table.last_row && col1 == table.last_col) {
    row1 = table.alloc_rows - 1;
    col1 = table.alloc_cols - 1;
  }
  for (int c = col0; c <= col1; c++)
    if (table.col_is_hidden[c])
      block_printf(w, "hide %s\n", column_name(c));
  for (int r = row0; r <= row1; r++)
    if (table.row_is_hidden[r])
      block_printf(w, "hide %d\n", r);
}

// One corner as "$A$0", "A0" and so on.
static void write_corner(BlockWriter *w, const CellRef &ref) {
  if (ref.flags & FIXED_COL)
    block_putc(w, '$');
  block_puts(w, column_name(ref.cell->col));
  if (ref.flags & FIXED_ROW)
    block_putc(w, '$');
  block_put_int(w, ref.cell->row);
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
static void write_range_corners(BlockWriter *w, RangeRef range) {
  if (range.first.cell->row == range.second.cell->row)
    write_swap_flag(range.first, range.second, FIXED_ROW);
  if (range.first.cell->col == range.second.cell->col)
    write_swap_flag(range.first, range.second, FIXED_COL);
  write_corner(w, range.first);
  block_putc(w, ':');
  write_corner(w, range.second);
}

// The "define" lines, oldest name first: reading them back defines the names in
// their original order, so the newest is again the one preferred when a formula
// that refers to its cells is printed. (Newest first would reverse the order at
// every save and load.)
static void write_names(BlockWriter *w) {
  const RangeName *r = range_names;
  while (r && r->next)
    r = r->next;
  for (; r; r = r->prev) {
    block_puts(w, "define \"");
    block_puts(w, r->name);
    block_puts(w, "\" ");
    if (r->is_range) {
      write_range_corners(w, r->range);
    } else {
      write_corner(w, r->range.first);
    }
    block_putc(w, '\n');
  }
}

// --- cells ---

// Writes the line the builder left in line_buf, whole: the line grew to hold it.
static void write_built_line(BlockWriter *w) {
  block_put(w, line_buf, size_t(line_pos));
  block_putc(w, '\n');
}

static void write_cell(BlockWriter *w, const Cell *cell, int row, int col) {
  if (cell->label || (cell->flags & CELL_STREXPR)) {
    edit_line_label(row, col);
    write_built_line(w);
  }
  if (cell->flags & CELL_VALID) {
    edit_line_let(row, col);
    write_built_line(w);
  }
  if (cell->has_format) {
    edit_line_fmt(row, col);
    write_built_line(w);
  }
  if (cell->flags & CELL_LOCKED) {
    block_puts(w, "lock ");
    block_puts(w, column_name(col));
    block_put_int(w, row);
    block_putc(w, '\n');
  }
}

static void write_cells(BlockWriter *w, int row0, int col0, int row1, int col1) {
  for (int r = row0; r <= row1; r++) {
    for (int c = col0, end = std::min(col1, table_row_cols(r) - 1); c <= end; c++) {
      const Cell *cell = table.rows[r][c];
      if (cell)
        write_cell(w, cell, r, c);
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
  // On the stack: the emergency save after memory ran out writes through it too.
  BlockWriter block;
  BlockWriter *w = &block;
  block_start(w, out);
  block_puts(w, "# This data file was generated by the Zarn.\n"
                "# You almost certainly shouldn't edit it.\n\n");
  options_write(w);
  titles_write(w);
  write_column_formats(w);
  write_hidden(w, row0, col0, row1, col1);
  write_names(w);
  if (mdir)
    block_printf(w, "mdir \"%s\"\n", mdir);
  write_cells(w, row0, col0, row1, col1);
  if (rndinfinity)
    block_puts(w, "set rndinfinity\n");
  block_puts(w, "goto ");
  block_puts(w, cell_name(cursor_row, cursor_col));
  block_putc(w, '\n');
  block_finish(w);
  line_restore(&saved);
}

// --- save_file ---

static const char *skip_blanks(const char *s) {
  while (*s == ' ' || *s == '\t')
    s++;
  return s;
}

// Ends a save to a file: the name, the counter and the message.
static void save_done(const char *given, const char *expanded) {
  file_seen_note(expanded);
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
    save_done(given, expanded);
  return 0;
}

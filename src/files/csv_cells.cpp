// Putting comma- or tab-separated text into cells: the whole text is checked
// first (quoting, NUL bytes, the table's limits), then each non-empty field
// becomes a number or a left-aligned label. Start at csv_put_text.
#include <algorithm>
#include <cstring>
#include "files/csv.h"
#include "files/files.h"
#include "frontend.h"
#include "sheet/sheet.h"

// ORDER CSV_* (csv.h).
static const char *const csv_error_texts[] = {
    "",
    "Quoted field not closed",
    "Text after the closing quote of a field",
    "NUL byte in the text",
    "The table can't be any wider",
    "The table can't be any longer",
};
static_assert(sizeof csv_error_texts / sizeof *csv_error_texts == CSV_TOO_LONG + 1);

const char *csv_error_text(int error) {
  return error > CSV_OK && error <= CSV_TOO_LONG ? csv_error_texts[error] : "";
}

// One walk over the records of a text, field by field.
struct CsvWalk {
  const char *text;
  size_t length;
  int separator;
  size_t pos;
  int record, field;  // of the field just scanned, from 0
  int line;           // line where that field starts, from 1
  CsvField f;
};

static CsvWalk csv_walk_start(const char *text, size_t length, int separator) {
  CsvWalk w = {text, length, separator, csv_bom_length(text, length), 0, -1, 1, {}};
  w.f.record_end = 1;  // so that the first field opens record 0
  w.record = -1;
  return w;
}

// Scans the next field; false at the end of the text.
static bool csv_walk_next(CsvWalk *w) {
  if (w->f.record_end) {
    if (w->pos >= w->length)
      return false;
    w->record++;
    w->field = 0;
  } else {
    w->field++;
  }
  w->line += w->f.line_breaks;
  w->f = csv_scan_field(w->text, w->length, w->pos, w->separator);
  w->pos = w->f.next;
  return true;
}

// --- checking ---

// The line of the text at which byte pos lies, from 1.
static int csv_line_at(const char *text, size_t pos) {
  int line = 1;
  for (size_t i = 0; i < pos; i++)
    if (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n'))
      line++;
  return line;
}

static int csv_fail(CsvResult *r, int error, int line) {
  r->error = error;
  r->line = line;
  return -1;
}

// Grows the table once to the far corner of the fields, so that filling it needs
// no growth; -1 when the table cannot hold them (the whole table is bounded, and
// memory may run out), with nothing changed.
static int csv_make_room(const CellRect &far, const char *text, size_t length, CsvResult *r) {
  if (far.r2 < 0)
    return 0;
  int row = far.r2, col = far.c2;
  check_bounds(&row, &col);
  if (row == far.r2 && col == far.c2)
    return 0;
  return csv_fail(r, row != far.r2 ? CSV_TOO_LONG : CSV_TOO_WIDE, csv_line_at(text, length));
}

// Checks the whole text before anything changes (the table may grow to hold it);
// r->longest gets the length of the longest field's raw bytes.
static int csv_check(const char *text, size_t length, int separator, int row, int col,
                     CsvResult *r) {
  *r = CsvResult{};
  CellRect far{-1, -1, -1, -1};  // the last row and column a non-empty field takes
  if (const void *nul = memchr(text, '\0', length))
    return csv_fail(r, CSV_NUL, csv_line_at(text, size_t(static_cast<const char *>(nul) - text)));
  CsvWalk w = csv_walk_start(text, length, separator);
  while (csv_walk_next(&w)) {
    if (w.f.error)
      return csv_fail(r, w.f.error, w.line + (w.f.error == CSV_AFTER_QUOTE ? w.f.line_breaks : 0));
    r->rows = w.record + 1;
    if (w.field + 1 > r->cols)
      r->cols = w.field + 1;
    if (w.f.end == w.f.start)
      continue;
    if (row + w.record >= MAX_TABLE_ROWS)
      return csv_fail(r, CSV_TOO_LONG, w.line);
    if (col + w.field >= MAX_TABLE_COLS)
      return csv_fail(r, CSV_TOO_WIDE, w.line);
    far.r2 = row + w.record;
    far.c2 = std::max(far.c2, col + w.field);
    if (w.f.end - w.f.start > r->longest)
      r->longest = w.f.end - w.f.start;
  }
  return csv_make_room(far, text, length, r);
}

// --- placing ---

static void csv_note_locked(CsvResult *r, int row, int col) {
  if (r->locked++ == 0) {
    r->locked_row = row;
    r->locked_col = col;
  }
}

// Whether a field is a number: an unquoted one without the blanks around it; with
// decimal commas asked for, where the separator is not a comma, "1,5" too.
static bool csv_field_number(const char *value, size_t n, bool quoted, int separator, double *v) {
  size_t start = 0;
  if (!quoted)
    n = csv_trim_blanks(value, n, &start);
  if (csv_value_is_number(value + start, n, v))
    return true;
  return csv_decimal_comma && separator != ',' && csv_value_is_comma_number(value + start, n, v);
}

// One field's value into the cell at (row, col), replacing what it held.
static void csv_put_value(int row, int col, const char *value, size_t n, bool quoted,
                          int separator, CsvResult *r) {
  Cell *cell = lookup_cell(row, col);
  if (cell->flags & CELL_LOCKED) {
    csv_note_locked(r, row, col);
    return;
  }
  double v;
  bool number = csv_field_number(value, n, quoted, separator, &v);
  clear_cell(cell);
  if (number) {
    cell->value = v;
    cell->flags |= CELL_VALID | CELL_CHANGED;
  } else {
    set_label(cell, value, -1);
  }
  r->cells++;
}

static void csv_place(const char *text, size_t length, int separator, int row, int col,
                      char *value, CsvResult *r) {
  CsvWalk w = csv_walk_start(text, length, separator);
  while (csv_walk_next(&w)) {
    if (w.f.end == w.f.start)
      continue;
    int breaks = 0;
    size_t n = csv_field_value(text, w.f, value, &breaks);
    r->breaks += breaks;
    csv_put_value(row + w.record, col + w.field, value, n, w.f.quoted != 0, separator, r);
  }
}

int csv_check_text(const char *text, size_t length, int separator, int row, int col,
                   CsvResult *result) {
  return csv_check(text, length, separator, row, col, result);
}

void csv_put_checked(const char *text, size_t length, int separator, int row, int col,
                     CsvResult *result) {
  char *value = static_cast<char *>(zarnxmalloc(result->longest + 1));
  csv_place(text, length, separator, row, col, value, result);
  zarnxfree(value);
  if (result->cells) {
    changed_count++;
    modified++;
    redraw_all++;
  }
}

int csv_put_text(const char *text, size_t length, int separator, int row, int col,
                 CsvResult *result) {
  if (csv_check(text, length, separator, row, col, result) != 0)
    return -1;
  csv_put_checked(text, length, separator, row, col, result);
  return 0;
}

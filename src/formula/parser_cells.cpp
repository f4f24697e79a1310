// Cells, ranges, areas, file and range names and the plain numbers of statements:
//   cell:  ['$'] col ['$'] row | cell-name
//   range: cell ':' cell | range-name
//   area:  range | cell
//   name:  string | cell          (a cell stands for its label text)
#include "formula/formula.h"
#include "formula/parser.h"
#include "frontend.h"
#include "sheet/cursor.h"
#include "sheet/sheet.h"

int parser_at_cell() {
  return parser.tok == TOK_COLUMN || parser.tok == '$' || parser.tok == TOK_CELL_NAME;
}

int parser_at_area() { return parser_at_cell() || parser.tok == TOK_RANGE_NAME; }

// Asks the processor for the table slot at row, col ahead of lookup_cell: the
// slot of a big sheet is seldom in the cache, and reading the next token meanwhile
// hides the wait.
static void parser_prefetch_slot(int row, int col) {
  if (unsigned(row) < unsigned(table.alloc_rows) && unsigned(col) < unsigned(table_row_cols(row)))
    __builtin_prefetch(table.rows[row] + col);
}

// A row number past the table's last row: the table cannot grow to it, and the
// line is refused with nothing changed.
static int parser_row_too_far() {
  parse_error_count++;
  show_error("The table can't be any longer");
  parser.failed = PARSE_SYNTAX_ERROR;
  return 0;
}

// cell: ['$'] col ['$'] row
// The row is read with the letters, as digits of any length (lex_cell_row): a
// number token would read a long one as a real.
static int parse_cell_letters(CellRef *out) {
  int flags = 0;
  if (parser_accept('$'))
    flags |= FIXED_COL;
  if (parser.tok != TOK_COLUMN) {
    parser_syntax_error();
    return 0;
  }
  int col = parser.value.ival, row = 0, fixed = 0;
  int got = lex_cell_row(&row, &fixed);
  if (got < 0)
    return parser_row_too_far();
  if (got > 0) {
    if (fixed)
      flags |= FIXED_ROW;
    parser_prefetch_slot(row, col);
    parser_advance();
  } else {
    parser_advance();
    if (parser_accept('$'))
      flags |= FIXED_ROW;
    if (!parse_row(&row))
      return 0;
  }
  out->flags = flags;
  out->cell = lookup_cell(row, col);
  __builtin_prefetch(out->cell);  // read when the formula is worked out or stored
  return 1;
}

int parse_cell(CellRef *out) {
  if (parser.failed)
    return 0;
  if (parser.tok == TOK_CELL_NAME) {
    *out = parser.value.cval;
    parser_advance();
    return 1;
  }
  return parse_cell_letters(out);
}

int parse_range(RangeRef *out) {
  if (parser.failed)
    return 0;
  if (parser.tok == TOK_RANGE_NAME) {
    *out = parser.value.rval;
    parser_advance();
    return 1;
  }
  return parse_cell(&out->first) && parser_expect(':') && parse_cell(&out->second);
}

int parse_area(RangeRef *out) {
  if (parser.failed)
    return 0;
  if (parser.tok == TOK_RANGE_NAME)
    return parse_range(out);
  if (!parse_cell(&out->first))
    return 0;
  if (parser_accept(':'))
    return parse_cell(&out->second);
  out->second = out->first;
  return 1;
}

RangeRef parser_highlighted_range() {
  RangeRef r;
  r.first = CellRef{0, lookup_cell(anchor_row, anchor_col)};
  r.second = CellRef{0, lookup_cell(cursor_row, cursor_col)};
  return r;
}

char *parse_name() {
  if (parser.failed)
    return nullptr;
  if (parser.tok == TOK_STRING)
    return parser_take_string();
  CellRef ref;
  if (!parse_cell(&ref))
    return nullptr;
  return zarnxstrdup(ref.cell->label ? ref.cell->label : "NULL_STRING");
}

int parse_integer(int *out) {
  if (parser.failed || parser.tok != TOK_INTEGER) {
    parser_syntax_error();
    return 0;
  }
  *out = parser.value.ival;
  parser_advance();
  return 1;
}

// row: integer, or a longer number written in digits (a real token)
int parse_row(int *out) {
  if (!parser.failed && parser.tok == TOK_REAL && lex_number_start >= 0) {
    int row;
    const char *end = scan_row_number(line_buf + lex_number_start, &row);
    if (end && end - line_buf == line_pos) {
      if (row < 0)
        return parser_row_too_far();
      *out = row;
      parser_advance();
      return 1;
    }
  }
  return parse_integer(out);
}

// number: { '+' | '-' } (integer | real)
int parse_signed_number(double *out) {
  int negative = 0;
  for (;;) {
    if (parser_accept('-'))
      negative = !negative;
    else if (!parser_accept('+'))
      break;
  }
  if (parser.failed)
    return 0;
  double v;
  if (parser.tok == TOK_INTEGER)
    v = parser.value.ival;
  else if (parser.tok == TOK_REAL)
    v = parser.value.fval;
  else {
    parser_syntax_error();
    return 0;
  }
  parser_advance();
  *out = negative ? -v : v;
  return 1;
}

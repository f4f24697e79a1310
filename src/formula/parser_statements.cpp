// parse_line: one statement of the command language per line, dispatched on its
// first word. Start reading at parse_line; the formulas are in parser_formula.cpp,
// the file statements in parser_files.cpp and "set" in parser_set.cpp.
#include "formula/formula.h"
#include "formula/parser.h"
#include "formula/parser_statements.h"
#include "sheet/cursor.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// --- pieces ---

static int parse_column(int *out) {
  if (parser.failed || parser.tok != TOK_COLUMN) {
    parser_syntax_error();
    return 0;
  }
  *out = parser.value.ival;
  parser_advance();
  return 1;
}

// [area]: the highlighted range when the line ends first.
static int parse_optional_area(RangeRef *out) {
  if (parser_at_area())
    return parse_area(out);
  *out = parser_highlighted_range();
  return 1;
}

// --- cell contents ---

// The formula after the '=' of an assignment, and the assignment to cell.
static void stmt_assign_formula(int kind, Cell *cell) {
  ExprNode *e = parse_formula();
  if (!e || !parser_at_end()) {
    free_expr(e);
    return;
  }
  switch (kind) {
    case K_LET: assign_formula(cell, e); break;
    case K_LABEL: assign_string(cell, e, 0); break;
    case K_LEFTSTRING: assign_string(cell, e, -1); break;
    default: assign_string(cell, e, 1); break;
  }
}

// "let" area '=' formula, and "label", "leftstring", "rightstring" alike: the
// formula goes to the area's first corner.
static void stmt_assign(int kind) {
  RangeRef target;
  if (!parse_area(&target) || !parser_expect('='))
    return;
  stmt_assign_formula(kind, target.first.cell);
}

// "fmt" [area] string: without an area, the highlighted range.
static void stmt_fmt() {
  RangeRef r;
  if (parser.tok == TOK_STRING && !anchor_set) {  // plexa-batch, or before any selection
    parser.failed = PARSE_SYNTAX_ERROR;
    parse_error("no range given and none highlighted");
    return;
  }
  if (!parse_optional_area(&r))
    return;
  if (parser.tok != TOK_STRING) {
    parser_syntax_error();
    return;
  }
  char *format = parser_take_string();
  if (parser_at_end())
    format_range(r.first.cell, r.second.cell, format);
  zarnxfree(format);
}

// --- columns and rows ---

// "format" col [':' col] w p [k]
static void stmt_format() {
  int col1 = 0, col2, width = 0, precision = 0, kind = 0;
  if (!parse_column(&col1))
    return;
  col2 = col1;
  if (parser_accept(':') && !parse_column(&col2))
    return;
  if (!parse_integer(&width) || !parse_integer(&precision))
    return;
  if (parser.tok == TOK_INTEGER && !parse_integer(&kind))
    return;
  if (parser_at_end())
    format_cols(col1, col2, width, precision, kind);
}

// "show" col ':' col | "show" row ':' row
static void stmt_show() {
  int first = 0, last = 0;
  if (parser.tok == TOK_COLUMN) {
    if (parse_column(&first) && parser_expect(':') && parse_column(&last) && parser_at_end())
      show_cols(first, last);
    return;
  }
  if (parse_row(&first) && parser_expect(':') && parse_row(&last) && parser_at_end())
    show_rows(first, last);
}

// "hide" col | "hide" row
static void stmt_hide() {
  int n = 0;
  if (parser.tok == TOK_COLUMN) {
    if (parse_column(&n) && parser_at_end())
      hide_col(n);
    return;
  }
  if (parse_row(&n) && parser_at_end())
    hide_row(n);
}

// --- ranges ---

// "copy" range area: the destination first, then the source.
static void stmt_copy() {
  RangeRef dest, src;
  if (parse_range(&dest) && parse_area(&src) && parser_at_end())
    copy_range(dest.first.cell, dest.second.cell, src.first.cell, src.second.cell);
}

// The locked cells of the rectangle a..b (a save writes the locks).
static long locked_cells(const Cell *a, const Cell *b) {
  int r1 = a->row < b->row ? a->row : b->row, r2 = a->row < b->row ? b->row : a->row;
  int c1 = a->col < b->col ? a->col : b->col, c2 = a->col < b->col ? b->col : a->col;
  long n = 0;
  for (int row = r1; row <= r2; row++)
    for (int col = c1; col <= c2; col++) {
      const Cell *cell = cell_peek(row, col);
      n += cell && (cell->flags & CELL_LOCKED);
    }
  return n;
}

// "lock", "unlock": a change of the locks marks the sheet modified.
static void stmt_lock(Cell *a, Cell *b, bool lock) {
  long before = locked_cells(a, b);
  if (lock)
    lock_range(a, b);
  else
    unlock_range(a, b);
  if (locked_cells(a, b) != before)
    modified++;
}

// "erase", "value", "lock", "unlock": [area]
static void stmt_area_command(int kind) {
  RangeRef r;
  if (!parse_optional_area(&r) || !parser_at_end())
    return;
  Cell *a = r.first.cell, *b = r.second.cell;
  switch (kind) {
    case K_ERASE: erase_range(a, b); break;
    case K_LOCK: stmt_lock(a, b, true); break;
    case K_UNLOCK: stmt_lock(a, b, false); break;
    default:
      valueize_range(a->row, a->col, b->row, b->col);
      modified++;
      break;
  }
}

// "fill" [area] number number
static void stmt_fill() {
  RangeRef r;
  double start, inc;
  if (parse_optional_area(&r) && parse_signed_number(&start) && parse_signed_number(&inc) &&
      parser_at_end())
    fill_range(r.first.cell, r.second.cell, start, inc);
}

// --- goto ---

static void goto_search(double value, int error_mode) {
  if (parser_at_end())
    search_value(value, error_mode);
}

// "goto" [area | number | "error" | "invalid" | string]
static void stmt_goto() {
  switch (parser.tok) {
    case TOK_EOL: go_last(); return;
    case K_ERROR: parser_advance(); goto_search(0, 1); return;
    case K_INVALID: parser_advance(); goto_search(0, 2); return;
    case TOK_STRING: {
      char *text = parser_take_string();
      if (parser_at_end())
        search_text(text);
      else
        zarnxfree(text);
      return;
    }
  }
  if (parser_at_area()) {
    RangeRef r;
    if (parse_area(&r) && parser_at_end())
      goto_cell(r.first.cell->row, r.first.cell->col);
    return;
  }
  double value;
  if (parse_signed_number(&value))
    goto_search(value, 0);
}

// --- range names ---

// "define" name [range | cell]; alone, the highlighted range.
static void stmt_define() {
  char *name = parse_name();
  if (!name)
    return;
  RangeRef r = parser_highlighted_range();
  int is_range = r.first.cell != r.second.cell;
  if (parser.tok == TOK_RANGE_NAME) {
    parse_range(&r);
    is_range = 1;
  } else if (parser_at_cell() && parse_cell(&r.first)) {
    r.second = r.first;
    is_range = parser_accept(':') ? parse_cell(&r.second) : 0;
  }
  if (!parser_at_end()) {
    zarnxfree(name);
    return;
  }
  define_range_name(name, r.first.flags, r.first.cell, r.second.flags, r.second.cell, is_range);
}

// "undefine" area
static void stmt_undefine() {
  RangeRef r;
  if (parse_area(&r) && parser_at_end())
    undefine_range_name(r.first.cell, r.second.cell);
}

// --- the line ---

static void parse_statement() {
  int word = parser.tok;
  if (word < K_FORMAT || word > K_REPLACE) {
    parser_syntax_error();
    return;
  }
  lex_place_words = statement_place_words(word);
  parser_advance();
  switch (word) {
    case K_LET: case K_LABEL: case K_LEFTSTRING: case K_RIGHTSTRING: stmt_assign(word); break;
    case K_FMT: stmt_fmt(); break;
    case K_FORMAT: stmt_format(); break;
    case K_SHOW: stmt_show(); break;
    case K_HIDE: stmt_hide(); break;
    case K_COPY: stmt_copy(); break;
    case K_ERASE: case K_VALUE: case K_LOCK: case K_UNLOCK: stmt_area_command(word); break;
    case K_FILL: stmt_fill(); break;
    case K_GOTO: stmt_goto(); break;
    case K_DEFINE: stmt_define(); break;
    case K_UNDEFINE: stmt_undefine(); break;
    case K_GET: stmt_load(1); break;
    case K_MERGE: stmt_load(0); break;
    case K_MDIR: stmt_mdir(); break;
    case K_PUT: case K_WRITE: case K_TBL: stmt_output(word); break;
    case K_SET: stmt_set(); break;
    case K_SORT: stmt_sort(); break;
    case K_FILTER: stmt_filter(); break;
    case K_REPLACE: stmt_replace(); break;
  }
}

// After a syntax error the rest of the line is read and thrown away.
static void parse_discard_rest() {
  while (parser.tok != TOK_EOL)
    parser_advance();
}

// The end of every line: a string still owned after an overflow is released, the
// rest of a line with an error is thrown away.
static int parse_line_end() {
  lex_place_words = nullptr;
  if (parser.failed == PARSE_OVERFLOW) {
    if (parser.string_owned)
      zarnxfree(parser.value.sval);
    parser.string_owned = 0;
    return 1;
  }
  if (parser.failed)
    parse_discard_rest();
  return 0;
}

// Each line is one undo step, named by its text (a line of a file being merged
// joins the step of the merge). The first token is read before the step opens:
// reading it changes nothing, and by then the line just written to line_buf has
// left the store buffer, so that the step's copy of its name does not wait for it.
int parse_line() {
  const char *text = line_buf + (line_pos > 0 ? line_pos : 0);
  parser_start();
  undo_begin_step(text);
  if (parser.tok != TOK_EOL)
    parse_statement();
  int result = parse_line_end();
  undo_end_step();
  return result;
}

// The caller (a fast line of a load) holds the line's undo step.
int parse_let_formula(Cell *cell) {
  parser_start();
  stmt_assign_formula(K_LET, cell);
  return parse_line_end();
}

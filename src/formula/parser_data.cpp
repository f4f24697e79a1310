// The data statements: sorting and filtering the rows of a range, replacing text.
//   "sort" [area] string                      the keys, as "C desc, A"
//   "filter" [area] string                    a condition for the area's first row,
//                                             \" standing for each quote in it
//   "replace" ["formulas"] string string [area]   without an area, the whole sheet
// The strings are read whole before anything runs; then one call does the work.
#include "formula/filter_rows.h"
#include "formula/formula.h"
#include "formula/parser.h"
#include "formula/parser_statements.h"
#include "formula/replace_text.h"
#include "frontend.h"
#include "sheet/data_tools.h"
#include "sheet/sheet.h"

static const PlaceWord replace_words[] = {{"formulas", P_FORMULAS}, {nullptr, 0}};

const PlaceWord *statement_place_words(int word) {
  static const PlaceWord set_words[] = {
      {"titlerows", P_TITLEROWS}, {"titlecols", P_TITLECOLS}, {"osc52", P_OSC52},
      {nullptr, 0}};
  switch (word) {
    case K_SET: return set_words;
    case K_REPLACE: return replace_words;
    default: return nullptr;
  }
}

// [area] string: the string is the caller's; null after a syntax error.
static char *parse_area_and_string(RangeRef *r) {
  if (parser_at_area()) {
    if (!parse_area(r))
      return nullptr;
  } else {
    *r = parser_highlighted_range();
  }
  if (parser.failed || parser.tok != TOK_STRING) {
    parser_syntax_error();
    return nullptr;
  }
  char *text = parser_take_string();
  if (!parser_at_end()) {
    zarnxfree(text);
    return nullptr;
  }
  return text;
}

void stmt_sort() {
  RangeRef r;
  char *text = parse_area_and_string(&r);
  if (!text)
    return;
  SortKey keys[SORT_MAX_KEYS];
  const char *problem = "";
  int n = sort_keys_read(text, keys, &problem);
  if (n == 0)
    show_error("Sort keys \"%s\" not understood: %s", text, problem);
  else
    sort_range(r.first.cell, r.second.cell, keys, n);
  zarnxfree(text);
}

// A string literal keeps its backslashes, so a condition's own strings are written
// with \" for each quote: those become plain quotes here.
static void condition_unescape(char *text) {
  char *out = text;
  for (const char *p = text; *p; p++) {
    if (p[0] == '\\' && p[1] == '"')
      p++;
    *out++ = *p;
  }
  *out = '\0';
}

void stmt_filter() {
  RangeRef r;
  char *text = parse_area_and_string(&r);
  if (!text)
    return;
  condition_unescape(text);
  if (ExprNode *condition = formula_from_text(text, 0)) {
    filter_range(r.first.cell, r.second.cell, condition);
    free_expr(condition);
  }
  zarnxfree(text);
}

// The two strings, then the optional area; "formulas" may stand right after the
// statement word only.
void stmt_replace() {
  lex_place_words = nullptr;
  int formulas = parser.tok == P_FORMULAS;
  if (formulas)
    parser_advance();
  if (parser.failed || parser.tok != TOK_STRING) {
    parser_syntax_error();
    return;
  }
  char *old_text = parser_take_string();
  if (parser.failed || parser.tok != TOK_STRING) {
    parser_syntax_error();
    zarnxfree(old_text);
    return;
  }
  char *new_text = parser_take_string();
  RangeRef area;
  bool has_area = parser_at_area();
  if ((!has_area || parse_area(&area)) && parser_at_end()) {
    CellRect rect = has_area ? table_clip(area.first.cell->row, area.first.cell->col,
                                          area.second.cell->row, area.second.cell->col)
                             : CellRect{0, 0, table.last_row, table.last_col};
    replace_text(old_text, new_text, rect, formulas);
  }
  zarnxfree(old_text);
  zarnxfree(new_text);
}

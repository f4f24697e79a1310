// Reading a workbook formula into one of our trees: the xlsx grammar (A1,
// $A$1:B2, ',' between arguments) and the ods one ([.A1], [.$A$1:.B2], ';'),
// with the operators and the functions of workbook_functions.cpp. A formula
// without a faithful translation gives null and the reason. Start at
// workbook_formula_in.
//   formula:    comparison
//   comparison: concat (('=' | '<>' | '<' | '>' | '<=' | '>=') concat)*
//   concat:     sum ('&' sum)*
//   sum:        product (('+' | '-') product)*
//   product:    power (('*' | '/') power)*
//   power:      unary ('^' unary)*
//   unary:      ('-' | '+') unary | postfix
//   postfix:    primary '%'*
//   primary:    number | string | TRUE | FALSE | reference [':' reference]
//             | name '(' [formula (sep formula)*] ')' | '(' formula ')'
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>
#include "files/workbook_formula.h"
#include "formula/formula.h"

// Parentheses and calls nest at most this deep.
enum { WB_MAX_DEPTH = 64 };

struct FormulaReader {
  const char *text;
  size_t pos, length;
  bool ods;
  int row0, col0;  // our cell of the file's A1
  int reason;      // WB_KEPT_* of the first failure, or -1
  int depth;
  const char *own_sheet;  // the sheet being read, or null
};

static ExprNode *read_formula(FormulaReader *r);

// --- helpers ---

static ExprNode *fail(FormulaReader *r, int reason) {
  if (r->reason < 0)
    r->reason = reason;
  return nullptr;
}

static void skip_blanks(FormulaReader *r) {
  while (r->pos < r->length && (r->text[r->pos] == ' ' || r->text[r->pos] == '\n' || r->text[r->pos] == '\r'))
    r->pos++;
}

static int peek(FormulaReader *r) {
  skip_blanks(r);
  return r->pos < r->length ? static_cast<unsigned char>(r->text[r->pos]) : 0;
}

static bool accept(FormulaReader *r, const char *token) {
  skip_blanks(r);
  if (r->pos >= r->length || r->text[r->pos] != token[0])
    return false;  // the common case, without measuring the token
  size_t n = strlen(token);
  if (r->pos + n <= r->length && memcmp(r->text + r->pos, token, n) == 0) {
    r->pos += n;
    return true;
  }
  return false;
}

static bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static bool is_digit(int c) { return c >= '0' && c <= '9'; }
static bool is_name_char(int c) { return is_letter(c) || is_digit(c) || c == '_' || c == '.'; }

// A bare range (A1:B2 where a range is expected) is held in a range node of
// this kind until its function gives it its own.
static bool is_bare_range(const ExprNode *e) { return e && e->op == OP_RANGE_ARG; }

// Text-valued nodes: no operand of arithmetic. A reference is a number to us
// whatever its cell holds.
static bool is_text(ExprNode *e) { return e->op != OP_REF && expr_type(e) == 2; }

static ExprNode *both_or_none(ExprNode *a, ExprNode *b) {
  if (a && b)
    return nullptr;
  free_expr(a);
  free_expr(b);
  return nullptr;
}

// A numeric operator over two operands read.
static ExprNode *numeric(FormulaReader *r, int op, ExprNode *a, ExprNode *b) {
  if (!a || !b)
    return both_or_none(a, b);
  if (is_bare_range(a) || is_bare_range(b) || is_text(a) || is_text(b)) {
    free_expr(a);
    free_expr(b);
    return fail(r, WB_KEPT_ARGUMENTS);
  }
  return new_node(op, a, b);
}

static ExprNode *negate(ExprNode *e) { return new_node(OP_NOT, nullptr, e); }
static ExprNode *number(double v) { return new_number_node(OP_NUMBER, v); }

// --- references ---

// Column letters and row digits, each after an optional '$'; false when the
// text there is no cell name. *row and *col count from 0.
static bool read_cell_name(FormulaReader *r, int *row, int *col, int *flags) {
  size_t p = r->pos;
  *flags = 0;
  if (p < r->length && r->text[p] == '$') {
    *flags |= FIXED_COL;
    p++;
  }
  long c = 0;
  size_t letters = 0;
  while (p < r->length && is_letter(r->text[p]) && letters < 4) {
    c = c * 26 + ((r->text[p] | 0x20) - 'a' + 1);
    p++;
    letters++;
  }
  if (letters == 0)
    return false;
  if (p < r->length && r->text[p] == '$') {
    *flags |= FIXED_ROW;
    p++;
  }
  long n = 0;
  size_t digits = 0;
  while (p < r->length && is_digit(r->text[p]) && digits < 8) {
    n = n * 10 + (r->text[p] - '0');
    p++;
    digits++;
  }
  if (digits == 0 || n == 0 || (p < r->length && (is_name_char(r->text[p]) || r->text[p] == '(')))
    return false;
  r->pos = p;
  *row = int(n - 1);
  *col = int(c - 1);
  return true;
}

// Our reference to the file's cell (row, col), or false when it lies beyond
// the table.
static bool place_ref(FormulaReader *r, int row, int col, int flags, CellRef *ref) {
  long rr = long(row) + r->row0, cc = long(col) + r->col0;
  if (rr >= MAX_TABLE_ROWS || cc >= MAX_TABLE_COLS)
    return false;
  *ref = CellRef{flags, lookup_cell(int(rr), int(cc))};
  return true;
}

// Reads a sheet's name at pos ('quoted', quotes doubled, or plain up to one of
// the stop characters) followed by the character after, and whether it is the
// sheet being read; pos moves past the character only then.
static bool read_own_sheet(FormulaReader *r, const char *stops, char after) {
  if (!r->own_sheet || !r->own_sheet[0])
    return false;
  size_t p = r->pos;
  std::string name;
  if (p < r->length && r->text[p] == '$' && r->ods)
    p++;
  if (p < r->length && r->text[p] == '\'') {
    for (p++; p < r->length; p++) {
      if (r->text[p] == '\'' && p + 1 < r->length && r->text[p + 1] == '\'')
        name += r->text[p++];
      else if (r->text[p] == '\'')
        break;
      else
        name += r->text[p];
    }
    p++;
  } else {
    for (; p < r->length && !strchr(stops, r->text[p]); p++)
      name += r->text[p];
  }
  if (p >= r->length || r->text[p] != after || strcasecmp(name.c_str(), r->own_sheet) != 0)
    return false;
  r->pos = p + (r->ods ? 0 : 1);  // ods: at the '.' the corner reads
  return true;
}

// One corner: a cell name; in ods a '.' before it (the sheet's own, or after
// the name of the sheet being read).
static bool read_corner(FormulaReader *r, CellRef *ref) {
  if (r->ods) {
    read_own_sheet(r, ".]:;", '.');
    if (r->pos < r->length && r->text[r->pos] == '.')
      r->pos++;
    else {
      fail(r, WB_KEPT_SHEET);
      return false;
    }
  }
  int row, col, flags;
  if (!read_cell_name(r, &row, &col, &flags)) {
    fail(r, r->ods ? WB_KEPT_NAME : WB_KEPT_SYNTAX);
    return false;
  }
  if (!place_ref(r, row, col, flags, ref)) {
    fail(r, WB_KEPT_OUTSIDE);
    return false;
  }
  return true;
}

// The reference after the first corner: a cell, or a bare range.
static ExprNode *reference_node(FormulaReader *r, CellRef first) {
  if (r->pos < r->length && r->text[r->pos] == ':') {
    r->pos++;
    CellRef second;
    if (!read_corner(r, &second))
      return nullptr;
    return new_range_node(OP_RANGE_ARG, RangeRef{first, second});
  }
  return new_ref_node(OP_REF, first);
}

// ods: '[' corner [':' corner] ']'.
static ExprNode *read_ods_reference(FormulaReader *r) {
  r->pos++;  // '['
  CellRef first;
  if (!read_corner(r, &first))
    return nullptr;
  ExprNode *e = reference_node(r, first);
  if (e && !(r->pos < r->length && r->text[r->pos] == ']')) {
    free_expr(e);
    return fail(r, WB_KEPT_SHEET);
  }
  r->pos++;
  return e;
}

// --- calls ---

enum { WB_MAX_ARGS = 64 };

struct CallArgs {
  ExprNode *arg[WB_MAX_ARGS];
  int n;
};

static void free_args(CallArgs *a) {
  for (int i = 0; i < a->n; i++)
    free_expr(a->arg[i]);
  a->n = 0;
}

static bool read_args(FormulaReader *r, CallArgs *a) {
  a->n = 0;
  if (accept(r, ")"))
    return true;
  const char *sep = r->ods ? ";" : ",";
  do {
    if (a->n == WB_MAX_ARGS) {
      fail(r, WB_KEPT_ARGUMENTS);
      return false;
    }
    ExprNode *e = read_formula(r);
    if (!e)
      return false;
    a->arg[a->n++] = e;
  } while (accept(r, sep));
  if (!accept(r, ")")) {
    fail(r, WB_KEPT_SYNTAX);
    return false;
  }
  return true;
}

// The argument as a range of kind op: a bare range or a single cell; null for
// any other argument (left as it is).
static ExprNode *as_range(ExprNode **arg, int op) {
  ExprNode *e = *arg;
  if (is_bare_range(e)) {
    e->op = op;
  } else if (e->op == OP_REF) {
    CellRef ref = expr_ref(e);
    free_expr(e);
    e = new_range_node(op, RangeRef{ref, ref});
  } else {
    return nullptr;
  }
  *arg = nullptr;
  return e;
}

// The one-cell range of a range node's corners, as @index and the lookups need:
// one row or one column.
static bool is_line_range(const ExprNode *e) {
  const RangeRef &g = expr_range(e);
  return g.first.cell->row == g.second.cell->row || g.first.cell->col == g.second.cell->col;
}

// Every argument a number (no range, no text).
static bool args_numeric(const CallArgs *a) {
  for (int i = 0; i < a->n; i++)
    if (is_bare_range(a->arg[i]) || is_text(a->arg[i]))
      return false;
  return true;
}

static ExprNode *call_range(const WorkbookFunction *f, CallArgs *a) {
  bool single = f->op == OP_AVG || f->op == OP_STDDEV;
  if (a->n == 0 || (single && a->n != 1))
    return nullptr;
  ExprNode *sum = nullptr;
  for (int i = 0; i < a->n; i++) {
    ExprNode *part = as_range(&a->arg[i], f->op);
    if (!part && (f->op == OP_COUNT || single || is_bare_range(a->arg[i]) || is_text(a->arg[i]))) {
      free_expr(sum);
      return nullptr;
    }
    if (!part) {
      part = a->arg[i];
      a->arg[i] = nullptr;
    }
    sum = sum ? new_node(f->op == OP_PROD ? OP_MUL : OP_ADD, sum, part) : part;
  }
  return sum;
}

static ExprNode *call_maxmin(const WorkbookFunction *f, CallArgs *a) {
  int range_op = f->op == OP_MAX ? OP_RANGE_MAX : OP_RANGE_MIN;
  if (a->n == 0)
    return nullptr;
  // a range (or the one argument) is the range form; a cell among others a value
  for (int i = 0; i < a->n; i++) {
    if (is_bare_range(a->arg[i]) || a->n == 1) {
      if (ExprNode *e = as_range(&a->arg[i], range_op))
        a->arg[i] = e;
    }
    if (is_bare_range(a->arg[i]) || is_text(a->arg[i]))
      return nullptr;
  }
  if (a->n == 1) {
    ExprNode *e = a->arg[0];
    a->arg[0] = nullptr;
    return e;
  }
  ExprNode *list = nullptr;
  for (int i = 1; i < a->n; i++) {
    list = new_node(OP_LIST, list, a->arg[i]);
    a->arg[i] = nullptr;
  }
  ExprNode *e = new_node(f->op, list, a->arg[0]);
  a->arg[0] = nullptr;
  return e;
}

// Halves away from zero, as the peers round: with y = x*10^n,
// (x < 0 ? -floor(-y + 0.5 + |y|*1e-15) : floor(y + 0.5 + |y|*1e-15)) / 10^n.
// The peers round the decimal a double shows (ROUND(1.005, 2) is 1.01, though the
// double is a little below 1.005); the 1e-15 of |y| takes a y within the last
// digits below a half as the half, as they do.
static ExprNode *call_round(CallArgs *a) {
  if (a->n != 2 || !args_numeric(a))
    return nullptr;
  ExprNode *x = a->arg[0], *n = a->arg[1];
  a->arg[0] = a->arg[1] = nullptr;
  auto scale = [n]() { return new_node(OP_POW, number(10), copy_expr(n, 0, 0)); };
  auto y = [x, &scale]() { return new_node(OP_MUL, copy_expr(x, 0, 0), scale()); };
  auto half_up = [&y](ExprNode *v) {  // floor(v + 0.5 + |y|*1e-15)
    ExprNode *slack = new_node(OP_MUL, new_node(OP_ABS, nullptr, y()), number(1e-15));
    return new_node(OP_FLOOR, nullptr, new_node(OP_ADD, new_node(OP_ADD, v, number(0.5)), slack));
  };
  ExprNode *up = half_up(y());
  ExprNode *down = new_node(OP_NEG, nullptr, half_up(new_node(OP_NEG, nullptr, y())));
  ExprNode *cond = new_node(OP_LT, x, number(0));
  ExprNode *e = new_node(OP_DIV, new_node(OP_IF, cond, new_node(OP_ARGS, down, up)), scale());
  free_expr(n);
  return e;
}

static ExprNode *take(CallArgs *a, int i) {
  ExprNode *e = a->arg[i];
  a->arg[i] = nullptr;
  return e;
}

// n - 1 for the offset of a lookup: workbooks count the key column as 1.
static ExprNode *minus_one(ExprNode *n) {
  if (n->op == OP_NUMBER) {
    n->e.k -= 1;
    return n;
  }
  if (n->op == OP_ADD && expr_right(n)->op == OP_NUMBER && expr_right(n)->e.k == 1) {  // x+1, as ours go out
    return take_left(n);
  }
  return new_node(OP_SUB, n, number(1));
}

static bool is_true_constant(const ExprNode *e) { return e->op == OP_NUMBER && e->e.k != 0; }

static ExprNode *call_lookup(const WorkbookFunction *f, CallArgs *a) {
  if (a->n < 3 || a->n > 4 || (a->n == 4 && !is_true_constant(a->arg[3])))
    return nullptr;
  if (is_bare_range(a->arg[0]) || is_bare_range(a->arg[2]) || is_text(a->arg[2]))
    return nullptr;
  ExprNode *range = as_range(&a->arg[1], f->op + OP_RANGE_ARG);
  if (!range)
    return nullptr;
  return new_node(f->op, new_node(OP_ARGS, take(a, 0), minus_one(take(a, 2))), range);
}

static ExprNode *call_index(CallArgs *a) {
  if (a->n != 2 || is_bare_range(a->arg[1]) || is_text(a->arg[1]))
    return nullptr;
  ExprNode *range = as_range(&a->arg[0], OP_INDEX + OP_RANGE_ARG);
  if (!range)
    return nullptr;
  if (!is_line_range(range)) {
    free_expr(range);
    return nullptr;
  }
  return new_node(OP_INDEX, take(a, 1), range);
}

static ExprNode *call_logic(const WorkbookFunction *f, CallArgs *a) {
  if (a->n == 0 || !args_numeric(a))
    return nullptr;
  if (a->n == 1)
    return negate(negate(take(a, 0)));
  ExprNode *e = take(a, 0);
  for (int i = 1; i < a->n; i++)
    e = new_node(f->op, e, take(a, i));
  return e;
}

// The call's tree from its arguments, or null (arguments without a faithful form).
static ExprNode *call_node(const WorkbookFunction *f, CallArgs *a) {
  switch (f->shape) {
  case WBF_RANGE:
    return call_range(f, a);
  case WBF_MAXMIN:
    return call_maxmin(f, a);
  case WBF_ROUND:
    return call_round(a);
  case WBF_LOOKUP:
    return call_lookup(f, a);
  case WBF_INDEX:
    return call_index(a);
  case WBF_LOGIC:
    return call_logic(f, a);
  case WBF_CONST:
    return a->n == 0 ? number(f->op) : nullptr;
  case WBF_IF:
    if ((a->n != 2 && a->n != 3) || is_bare_range(a->arg[0]) || is_text(a->arg[0]) ||
        is_bare_range(a->arg[1]) || (a->n == 3 && is_bare_range(a->arg[2])))
      return nullptr;
    return new_node(OP_IF, take(a, 0), new_node(OP_ARGS, take(a, 1), a->n == 3 ? take(a, 2) : number(0)));
  default:
    break;
  }
  bool text_arg = f->op == OP_UPPER || f->op == OP_LOWER || f->op == OP_EQS;
  int want = f->shape == WBF_ONE || f->shape == WBF_NOT ? 1 : f->shape == WBF_FINANCE ? 3 : 2;
  if (a->n != want)
    return nullptr;
  for (int i = 0; i < a->n; i++)
    if (is_bare_range(a->arg[i]) || (text_arg ? expr_type(a->arg[i]) != 2 : is_text(a->arg[i])))
      return nullptr;
  switch (f->shape) {
  case WBF_ONE:
  case WBF_NOT:
    return new_node(f->op, nullptr, take(a, 0));
  case WBF_TWO:
    return new_node(f->op, take(a, 0), take(a, 1));
  case WBF_SWAP:
    return new_node(f->op, take(a, 1), take(a, 0));
  default:  // WBF_FINANCE: PMT(rate, n, x) is -@pmt(x, rate, n)
    ExprNode *rate = take(a, 0), *periods = take(a, 1);
    return new_node(OP_NEG, nullptr, new_node(f->op, take(a, 2), new_node(OP_ALT, rate, periods)));
  }
}

// Newer functions carry a prefix in .xlsx (_xlfn.STDEV.S); STDEV.S is STDEV.
static const WorkbookFunction *function_of_name(const char *name, size_t n) {
  if (n > 6 && strncasecmp(name, "_xlfn.", 6) == 0) {
    name += 6;
    n -= 6;
  }
  if (n == 7 && strncasecmp(name, "STDEV.S", 7) == 0)
    n = 5;
  return workbook_function_named(name, n);
}

static ExprNode *read_call(FormulaReader *r, const char *name, size_t n) {
  const WorkbookFunction *f = function_of_name(name, n);
  CallArgs a;
  if (!read_args(r, &a)) {
    free_args(&a);
    return nullptr;
  }
  if (!f) {
    free_args(&a);
    return fail(r, WB_KEPT_FUNCTION);
  }
  ExprNode *e = call_node(f, &a);
  free_args(&a);
  return e ? e : fail(r, WB_KEPT_ARGUMENTS);
}

// --- primaries ---

static ExprNode *read_number(FormulaReader *r) {
  double v;
  auto [end, ec] = std::from_chars(r->text + r->pos, r->text + r->length, v);
  if (ec != std::errc() || !std::isfinite(v))
    return fail(r, WB_KEPT_SYNTAX);
  r->pos = size_t(end - r->text);
  return number(v);
}

static ExprNode *read_string(FormulaReader *r) {
  std::string s;
  r->pos++;
  for (;;) {
    if (r->pos >= r->length)
      return fail(r, WB_KEPT_SYNTAX);
    char c = r->text[r->pos++];
    if (c == '"') {
      if (r->pos < r->length && r->text[r->pos] == '"')
        r->pos++;
      else
        break;
    } else if (c == '\0') {
      return fail(r, WB_KEPT_SYNTAX);
    }
    s += c;
  }
  return new_string_node(zarnxstrdup(s.c_str()));
}

// A name: a call, TRUE or FALSE, a cell or range, another sheet's reference, or
// a defined name.
static ExprNode *read_name(FormulaReader *r) {
  size_t start = r->pos;
  CellRef first;
  int row, col, flags;
  if (!r->ods && read_cell_name(r, &row, &col, &flags)) {
    if (!place_ref(r, row, col, flags, &first))
      return fail(r, WB_KEPT_OUTSIDE);
    return reference_node(r, first);
  }
  while (r->pos < r->length && (is_name_char(r->text[r->pos]) || r->text[r->pos] == '$'))
    r->pos++;
  const char *name = r->text + start;
  size_t n = r->pos - start;
  if (r->pos < r->length && r->text[r->pos] == '!') {
    r->pos = start;
    if (read_own_sheet(r, "!", '!') && read_cell_name(r, &row, &col, &flags)) {
      if (!place_ref(r, row, col, flags, &first))
        return fail(r, WB_KEPT_OUTSIDE);
      return reference_node(r, first);
    }
    return fail(r, WB_KEPT_SHEET);
  }
  if (accept(r, "("))
    return read_call(r, name, n);
  if ((n == 4 && strncasecmp(name, "TRUE", 4) == 0) || (n == 5 && strncasecmp(name, "FALSE", 5) == 0))
    return number(n == 4);
  return fail(r, WB_KEPT_NAME);
}

static ExprNode *read_primary(FormulaReader *r) {
  int c = peek(r);
  if (is_digit(c) || c == '.')
    return read_number(r);
  if (c == '"')
    return read_string(r);
  if (c == '[' && r->ods)
    return read_ods_reference(r);
  if (c == '\'' && !r->ods && read_own_sheet(r, "", '!')) {
    int row, col, flags;
    CellRef first;
    if (!read_cell_name(r, &row, &col, &flags))
      return fail(r, WB_KEPT_SYNTAX);
    if (!place_ref(r, row, col, flags, &first))
      return fail(r, WB_KEPT_OUTSIDE);
    return reference_node(r, first);
  }
  if (c == '\'' || (c == '[' && !r->ods))
    return fail(r, WB_KEPT_SHEET);
  if (c == '{')
    return fail(r, WB_KEPT_ARRAY);
  if (c == '(') {
    r->pos++;
    ExprNode *e = read_formula(r);
    if (e && !accept(r, ")")) {
      free_expr(e);
      return fail(r, WB_KEPT_SYNTAX);
    }
    return e;
  }
  if (is_letter(c) || c == '_' || c == '$')
    return read_name(r);
  return fail(r, WB_KEPT_SYNTAX);
}

// --- operators ---

static ExprNode *read_postfix(FormulaReader *r) {
  ExprNode *e = read_primary(r);
  while (e && accept(r, "%"))
    e = numeric(r, OP_DIV, e, number(100));
  return e;
}

static ExprNode *read_unary(FormulaReader *r) {
  if (accept(r, "-")) {
    ExprNode *e = read_unary(r);
    if (e && (is_bare_range(e) || is_text(e))) {
      free_expr(e);
      return fail(r, WB_KEPT_ARGUMENTS);
    }
    if (e && e->op == OP_NEG) {  // --x is x (as -PMT(...) of ours comes back)
      return take_right(e);
    }
    return e ? new_node(OP_NEG, nullptr, e) : nullptr;
  }
  if (accept(r, "+"))
    return read_unary(r);
  return read_postfix(r);
}

static ExprNode *read_power(FormulaReader *r) {
  ExprNode *e = read_unary(r);
  while (e && accept(r, "^"))
    e = numeric(r, OP_POW, e, read_unary(r));
  return e;
}

static ExprNode *read_product(FormulaReader *r) {
  ExprNode *e = read_power(r);
  while (e) {
    int op = peek(r);
    if (op != '*' && op != '/')
      break;
    r->pos++;
    e = numeric(r, op, e, read_power(r));
  }
  return e;
}

static ExprNode *read_sum(FormulaReader *r) {
  ExprNode *e = read_product(r);
  while (e) {
    int op = peek(r);
    if (op != '+' && op != '-')
      break;
    r->pos++;
    e = numeric(r, op, e, read_product(r));
  }
  return e;
}

// '&' joins texts only: a number joined to a text is written differently by us.
static ExprNode *read_concat(FormulaReader *r) {
  ExprNode *e = read_sum(r);
  while (e && accept(r, "&")) {
    ExprNode *b = read_sum(r);
    if (!b) {
      free_expr(e);
      return nullptr;
    }
    if (expr_type(e) != 2 || expr_type(b) != 2 || is_bare_range(e) || is_bare_range(b)) {
      free_expr(e);
      free_expr(b);
      return fail(r, WB_KEPT_ARGUMENTS);
    }
    e = new_node(OP_CONCAT, e, b);
  }
  return e;
}

// Texts compare with @eqs of their upper case (the peers compare texts without
// regard to case), equal or not; numbers with the operators, the missing ones as
// the negation of their opposite.
static ExprNode *compare(FormulaReader *r, const char *op, ExprNode *a, ExprNode *b) {
  if (!a || !b)
    return both_or_none(a, b);
  bool texts = expr_type(a) == 2 && expr_type(b) == 2 && !is_bare_range(a) && !is_bare_range(b);
  bool equality = strcmp(op, "=") == 0 || strcmp(op, "<>") == 0;
  if (texts && equality) {
    ExprNode *e = new_node(OP_EQS, new_node(OP_UPPER, nullptr, a), new_node(OP_UPPER, nullptr, b));
    return op[0] == '=' ? e : negate(e);
  }
  if (strcmp(op, "=") == 0)
    return numeric(r, OP_EQ, a, b);
  if (strcmp(op, "<>") == 0) {
    ExprNode *e = numeric(r, OP_EQ, a, b);
    return e ? negate(e) : nullptr;
  }
  if (strcmp(op, "<=") == 0 || strcmp(op, ">=") == 0) {
    ExprNode *e = numeric(r, op[0] == '<' ? OP_GT : OP_LT, a, b);
    return e ? negate(e) : nullptr;
  }
  return numeric(r, op[0], a, b);
}

static ExprNode *read_comparison(FormulaReader *r) {
  static const char *const ops[] = {"<>", "<=", ">=", "=", "<", ">"};
  ExprNode *e = read_concat(r);
  while (e) {
    const char *found = nullptr;
    for (const char *op : ops)
      if (accept(r, op)) {
        found = op;
        break;
      }
    if (!found)
      break;
    e = compare(r, found, e, read_concat(r));
  }
  return e;
}

static ExprNode *read_formula(FormulaReader *r) {
  if (++r->depth > WB_MAX_DEPTH) {
    r->depth--;
    return fail(r, WB_KEPT_SYNTAX);
  }
  ExprNode *e = read_comparison(r);
  r->depth--;
  return e;
}

ExprNode *workbook_formula_in(const char *text, size_t length, bool ods, int row0, int col0, int *reason,
                              const char *own_sheet) {
  FormulaReader r{text, 0, length, ods, row0, col0, -1, 0, own_sheet};
  if (ods)
    accept(&r, "of:");
  accept(&r, "=");
  ExprNode *e = read_formula(&r);
  // A chain of operators or arguments nests without parentheses: one deeper than
  // the walkers can recurse is kept as its value, as a text we cannot read.
  if (e && (peek(&r) != 0 || is_bare_range(e) || expr_deeper_than(e, MAX_FORMULA_DEPTH))) {
    int why = is_bare_range(e) ? WB_KEPT_ARRAY : WB_KEPT_SYNTAX;
    free_expr(e);
    e = fail(&r, why);
  }
  if (!e)
    *reason = r.reason >= 0 ? r.reason : WB_KEPT_SYNTAX;
  return e;
}

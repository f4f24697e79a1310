// Writing one of our trees as a workbook formula (xlsx or ods grammar): the
// operators with the parentheses their precedence needs, the references one row
// down (our A0 is the file's A1), the functions of workbook_functions.cpp. A
// tree with a node that has no faithful form gives false. Start at
// workbook_formula_out.
#include <charconv>
#include <cmath>
#include "files/workbook_formula.h"
#include "formula/formula.h"
#include "sheet/sheet.h"

// Turns an expression tree into formula text by recursive descent. The public entry clears the
// output, sets up the shared writer state and starts at the root; every operand then goes through
// write_node, which decides on parentheses and hands on to the leaf, operator or function writers.
// Each level passes down a context, the loosest precedence its operand may have unbracketed, with
// 0 meaning that none are needed. Text is appended as the walk goes, so a false result can leave a
// partial formula behind and the caller must not use it.
struct FormulaWriter {
  std::string *out;
  bool ods;
  WorkbookRange range;  // the cells written; the first becomes the file's A1
};

// Workbook precedence, loosest first.
enum { P_COMPARE = 1, P_CONCAT, P_SUM, P_PRODUCT, P_POWER, P_UNARY, P_PRIMARY };

static bool write_node(FormulaWriter *w, const ExprNode *e, int context);

// The 0 for other kinds means "not a plain binary operator"; node_precedence tests for it, so the
// precedences have to start at 1.
static int binary_precedence(int op) {
  switch (op) {
  case OP_LT:
  case OP_EQ:
  case OP_GT:
    return P_COMPARE;
  case OP_CONCAT:
    return P_CONCAT;
  case OP_ADD:
  case OP_SUB:
    return P_SUM;
  case OP_MUL:
  case OP_DIV:
    return P_PRODUCT;
  case OP_POW:
    return P_POWER;
  default:
    return 0;
  }
}

// --- leaves ---

static bool write_number(FormulaWriter *w, double v) {
  // Infinity and NaN have no numeral in a formula, so the whole tree fails.
  if (!std::isfinite(v))
    return false;
  char buf[64];
  // to_chars ignores the locale and gives the shortest digits that read back to the same double:
  // 0.1 comes out as 0.1, with a point and never a comma.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc())
    return false;
  w->out->append(buf, end);
  return true;
}

// A quote inside the text is doubled, so say "hi" becomes "say ""hi""".
static void write_string(FormulaWriter *w, const char *s) {
  *w->out += '"';
  for (; *s; s++) {
    if (*s == '"')
      *w->out += '"';
    *w->out += *s;
  }
  *w->out += '"';
}

static bool write_cell_name(FormulaWriter *w, const CellRef &ref) {
  // Positions count from the corner of the written range. With row0 = 2 and col0 = 1, a cell in
  // row 4, column 1 has the offsets 2 and 0 and is written A3, or $A$3 when both parts are fixed.
  int row = ref.cell->row - w->range.row0, col = ref.cell->col - w->range.col0;
  if (row < 0 || col < 0 || ref.cell->row > w->range.row1 || ref.cell->col > w->range.col1)
    return false;  // outside the written range: the file would not hold that cell
  if (ref.flags & FIXED_COL)
    *w->out += '$';
  *w->out += column_name(col);
  if (ref.flags & FIXED_ROW)
    *w->out += '$';
  *w->out += std::to_string(row + 1);
  return true;
}

// The ods grammar puts a reference in brackets with a dot before the cell, [.A3], where xlsx has
// the bare A3.
static bool write_ref(FormulaWriter *w, const CellRef &ref) {
  if (!w->ods)
    return write_cell_name(w, ref);
  *w->out += "[.";
  bool ok = write_cell_name(w, ref);
  *w->out += ']';
  return ok;
}

// Both corners must lie in the written range. The forms are A1:B3 for xlsx and [.A1:.B3] for ods,
// the dot repeated before the second corner.
static bool write_range(FormulaWriter *w, const RangeRef &range) {
  if (w->ods)
    *w->out += "[.";
  bool ok = write_cell_name(w, range.first);
  *w->out += w->ods ? ":." : ":";
  ok = ok && write_cell_name(w, range.second);
  if (w->ods)
    *w->out += ']';
  return ok;
}

// --- calls ---

static void write_separator(FormulaWriter *w) { *w->out += w->ods ? ';' : ','; }

static bool write_call(FormulaWriter *w, const char *name, const ExprNode *a, const ExprNode *b = nullptr,
                       const ExprNode *c = nullptr) {
  *w->out += name;
  *w->out += '(';
  // Arguments are delimited by the call itself, so each starts again at context 0 and gets no
  // outer parentheses.
  bool ok = write_node(w, a, 0);
  if (b) {
    write_separator(w);
    ok = ok && write_node(w, b, 0);
  }
  if (c) {
    write_separator(w);
    ok = ok && write_node(w, c, 0);
  }
  *w->out += ')';
  return ok;
}

static bool write_range_call(FormulaWriter *w, const char *name, const ExprNode *e) {
  *w->out += name;
  *w->out += '(';
  bool ok = write_range(w, expr_range(e));
  *w->out += ')';
  return ok;
}

// @max(a, b, ...): the first expression, then the list from its bottom.
static bool write_list(FormulaWriter *w, const char *name, const ExprNode *e) {
  const ExprNode *items[256];
  int n = 0;
  // The left links run from the last argument back to the second. For (a, b, c) this collects c,
  // b, and the loop below walks them backwards to write a, b, c. More than 256 items after the
  // first fail before anything is written.
  for (const ExprNode *l = expr_left(e); l; l = expr_left(l)) {
    if (n == 256)
      return false;
    items[n++] = expr_right(l);
  }
  *w->out += name;
  *w->out += '(';
  bool ok = write_node(w, expr_right(e), 0);
  for (int i = n - 1; i >= 0 && ok; i--) {
    write_separator(w);
    ok = write_node(w, items[i], 0);
  }
  *w->out += ')';
  return ok;
}

// The offset of @vlookup and @hlookup plus one: workbooks count the key's column.
static bool write_plus_one(FormulaWriter *w, const ExprNode *n) {
  // A constant offset is folded: 2 is written as 3, not 2+1.
  if (n->op == OP_NUMBER)
    return write_number(w, n->e.k + 1);
  if (n->op == OP_SUB && expr_right(n)->op == OP_NUMBER && expr_right(n)->e.k == 1)
    return write_node(w, expr_left(n), 0);  // x-1, as a workbook's x comes in
  // The P_SUM context brackets an operand looser than a sum, since a<b+1 would add to b alone: it
  // gives (a<b)+1, while a*b+1 stays bare.
  bool ok = write_node(w, n, P_SUM);
  *w->out += "+1";
  return ok;
}

// The tree keeps key and offset under its left child and the range on the right; the workbook
// order is key, range, column.
static bool write_lookup(FormulaWriter *w, const char *name, const ExprNode *e) {
  *w->out += name;
  *w->out += '(';
  bool ok = write_node(w, expr_left(expr_left(e)), 0);
  write_separator(w);
  ok = ok && write_range(w, expr_range(expr_right(e)));
  write_separator(w);
  ok = ok && write_plus_one(w, expr_right(expr_left(e)));
  *w->out += ')';
  return ok;
}

// @pmt(x, rate, n) is -PMT(rate, n, x); @pv and @fv the same.
static bool write_finance(FormulaWriter *w, const char *name, const ExprNode *e) {
  *w->out += '-';
  return write_call(w, name, expr_left(expr_right(e)), expr_right(expr_right(e)), expr_left(e));
}

static bool write_function(FormulaWriter *w, const ExprNode *e) {
  const WorkbookFunction *f = workbook_function_of_op(e->op);
  // These two kinds are written by name here, because the function table ties MAX and MIN to the
  // list kinds.
  if (e->op == OP_RANGE_MAX || e->op == OP_RANGE_MIN)
    return write_range_call(w, e->op == OP_RANGE_MAX ? "MAX" : "MIN", e);
  if (e->op == OP_FABS)
    return write_call(w, "ABS", expr_right(e));
  // AND, OR and NOT are written by write_operator before control gets here; a rounding or a kind
  // without a table entry makes the formula fail.
  if (!f || f->shape == WBF_ROUND || f->shape == WBF_LOGIC || f->shape == WBF_NOT)
    return false;
  switch (f->shape) {
  case WBF_RANGE:
    return write_range_call(w, f->name, e);
  case WBF_MAXMIN:
    return write_list(w, f->name, e);
  case WBF_ONE:
    return write_call(w, f->name, expr_right(e));
  case WBF_TWO:
    return write_call(w, f->name, expr_left(e), expr_right(e));
  case WBF_SWAP:
    return write_call(w, f->name, expr_right(e), expr_left(e));
  case WBF_IF:
    return write_call(w, f->name, expr_left(e), expr_left(expr_right(e)), expr_right(expr_right(e)));
  case WBF_FINANCE:
    return write_finance(w, f->name, e);
  case WBF_LOOKUP:
    return write_lookup(w, f->name, e);
  case WBF_INDEX:
    *w->out += "INDEX(";
    if (!write_range(w, expr_range(expr_right(e))))
      return false;
    write_separator(w);
    if (!write_node(w, expr_left(e), 0))
      return false;
    *w->out += ')';
    return true;
  default:
    return false;
  }
}

// --- operators ---

static bool write_binary(FormulaWriter *w, const char *op, int precedence, const ExprNode *e) {
  // The left operand may have the same precedence, as the operators group from the left: (a-b)-c
  // is written a-b-c.
  bool ok = write_node(w, expr_left(e), precedence);
  *w->out += op;
  // the right operand of an equal precedence needs parentheses: a-(b-c)
  return ok && write_node(w, expr_right(e), precedence + 1);
}

// @eqs(@upper(a), @upper(b)) is the workbooks' a=b (which ignores case); any
// other @eqs is EXACT(a, b).
static bool is_text_compare(const ExprNode *e) {
  return e->op == OP_EQS && expr_left(e)->op == OP_UPPER && expr_right(e)->op == OP_UPPER;
}

// The UPPER calls are dropped and only their arguments written, the workbook comparison ignoring
// case by itself.
static bool write_text_compare(FormulaWriter *w, const char *op, const ExprNode *e) {
  bool ok = write_node(w, expr_right(expr_left(e)), P_COMPARE);
  *w->out += op;
  return ok && write_node(w, expr_right(expr_right(e)), P_COMPARE + 1);
}

// !(a=b) is a<>b, !(a>b) a<=b, !(a<b) a>=b; any other negation NOT(x).
static bool write_not(FormulaWriter *w, const ExprNode *e) {
  // The kinds rewritten as comparisons here must match those node_precedence ranks as P_COMPARE,
  // or a<>b would land unbracketed inside a tighter operator.
  const ExprNode *x = expr_right(e);
  if (is_text_compare(x))
    return write_text_compare(w, "<>", x);
  switch (x->op) {
  case OP_EQ:
    return write_binary(w, "<>", P_COMPARE, x);
  case OP_GT:
    return write_binary(w, "<=", P_COMPARE, x);
  case OP_LT:
    return write_binary(w, ">=", P_COMPARE, x);
  default:
    return write_call(w, "NOT", x);
  }
}

static bool write_operator(FormulaWriter *w, const ExprNode *e) {
  switch (e->op) {
  case OP_ADD: return write_binary(w, "+", P_SUM, e);
  case OP_SUB: return write_binary(w, "-", P_SUM, e);
  case OP_MUL: return write_binary(w, "*", P_PRODUCT, e);
  case OP_DIV: return write_binary(w, "/", P_PRODUCT, e);
  case OP_POW: return write_binary(w, "^", P_POWER, e);
  case OP_LT: return write_binary(w, "<", P_COMPARE, e);
  case OP_EQ: return write_binary(w, "=", P_COMPARE, e);
  case OP_GT: return write_binary(w, ">", P_COMPARE, e);
  case OP_EQS: return is_text_compare(e) ? write_text_compare(w, "=", e) : write_function(w, e);
  case OP_CONCAT: return write_binary(w, "&", P_CONCAT, e);
  case OP_AND: return write_call(w, "AND", expr_left(e), expr_right(e));
  case OP_OR: return write_call(w, "OR", expr_left(e), expr_right(e));
  case OP_NOT: return write_not(w, e);
  case OP_COND: return write_call(w, "IF", expr_left(e), expr_left(expr_right(e)), expr_right(expr_right(e)));
  // For x = 2.3, INT(-2.3) is -3 and the minus gives 3. The P_UNARY context brackets a sum, so
  // that the inner minus covers all of it: -INT(-(a+b)).
  case OP_CEIL:  // no CEILING that both peers read alike: -INT(-x)
    *w->out += "-INT(-";
    if (!write_node(w, expr_right(e), P_UNARY))
      return false;
    *w->out += ')';
    return true;
  default: return write_function(w, e);
  }
}

// The precedence a node has where it stands.
static int node_precedence(const ExprNode *e) {
  if (int p = binary_precedence(e->op))
    return p;
  if (is_text_compare(e) || (e->op == OP_NOT && (expr_right(e)->op == OP_EQ || is_text_compare(expr_right(e)) ||
                                                 expr_right(e)->op == OP_GT || expr_right(e)->op == OP_LT)))
    return P_COMPARE;
  // All of these begin with a minus sign in the text, the finance calls and the ceiling included;
  // signbit also catches -0.
  if (e->op == OP_NEG || e->op == OP_PMT || e->op == OP_PV || e->op == OP_FV || e->op == OP_CEIL ||
      (e->op == OP_NUMBER && std::signbit(e->e.k)))
    return P_UNARY;
  return P_PRIMARY;
}

static bool write_node(FormulaWriter *w, const ExprNode *e, int context) {
  if (!e)
    return false;
  while (e->op == OP_FIXED)  // "fixed" only guards copies of our own
    e = expr_right(e);
  if (!e)
    return false;
  // Workbooks bind a leading minus tighter than ^, so the negation of a^b is written -(a^b), while
  // a negated base stays bare: -a^b. No writer asks for more than P_UNARY, so unary and primary
  // nodes are never bracketed.
  bool parens = node_precedence(e) < context;
  if (parens)
    *w->out += '(';
  bool ok;
  switch (e->op) {
  case OP_NUMBER: ok = write_number(w, e->e.k); break;
  case OP_STRING: write_string(w, e->e.s); ok = true; break;
  case OP_REF: ok = write_ref(w, expr_ref(e)); break;
  case OP_NEG:
    *w->out += '-';
    ok = write_node(w, expr_right(e), P_UNARY);
    break;
  default: ok = write_operator(w, e); break;
  }
  if (parens)
    *w->out += ')';
  return ok;
}

// The output is replaced, not appended to. Only the ods form gets a prefix, of:=; the xlsx text
// starts without an equals sign.
bool workbook_formula_out(const ExprNode *node, bool ods, const WorkbookRange &range, std::string *out) {
  out->clear();
  if (ods)
    *out += "of:=";
  FormulaWriter w{out, ods, range};
  return write_node(&w, node, 0);
}

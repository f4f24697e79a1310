// The simple formulas of a database's 'let' lines, read without the parser: cells
// ('A0', '$A$0'), numbers, + - * /, signs, parentheses and the range functions
// @sum @prod @avg @count @stddev of a cell or a range. The text is first read
// into a plan (the steps in the order the parser makes its nodes) without touching
// the sheet; only a formula read to its end is then built, with the cells looked
// up and the nodes made in the parser's order, so the tree, the cells created and
// the allocator's state are the ones the parser leaves. Anything else (a blank, a
// lower-case cell, a word, another operator or function, a date, deep nesting)
// makes load_fast_formula give up, and the parser reads the line.
#include "files/files.h"
#include "formula/expr.h"
#include "formula/lexer.h"
#include "sheet/sheet.h"

// A plan's length and nesting stay far below the parser's limit (MAX_NESTING), so
// a formula that could overflow it is always left to the parser.
enum { FAST_PLAN_STEPS = 64, FAST_PLAN_DEPTH = 32 };

// One step of the plan: a node of kind op, made from the nodes on top of the stack.
struct FastStep {
  int op;              // OP_REF, OP_NUMBER, OP_NEG, a binary operator, a range function
  int row, col, flags;  // OP_REF; the first corner of a range
  int row2, col2, flags2;  // the second corner of a range
  double k;            // OP_NUMBER
};

struct FastPlan {
  FastStep steps[FAST_PLAN_STEPS];
  int n;
  int depth;  // operands being read, as the parser counts its nesting
};

static bool fast_is_upper(char c) { return c >= 'A' && c <= 'Z'; }
static bool fast_is_digit(char c) { return c >= '0' && c <= '9'; }

static FastStep *fast_step(FastPlan *plan, int op) {
  if (plan->n == FAST_PLAN_STEPS)
    return nullptr;
  FastStep *s = &plan->steps[plan->n++];
  s->op = op;
  return s;
}

// --- reading ---

// A row as the lexer reads it for a cell (scan_row_number). The position after
// it, or null, also for a row past the table's last: the parser says why.
static const char *fast_row(const char *p, int *row) {
  const char *end = scan_row_number(p, row);
  return end && *row >= 0 ? end : nullptr;
}

// cell: ['$'] col ['$'] row, the column one or two capitals (a third letter makes
// a word of them).
static const char *fast_cell(const char *p, int *row, int *col, int *flags) {
  int f = 0;
  if (*p == '$') {
    f |= FIXED_COL;
    p++;
  }
  int letters = 0;
  while (fast_is_upper(p[letters]))
    letters++;
  if (letters == 0 || letters > 2)
    return nullptr;
  *col = column_of_letters(p, letters);
  p += letters;
  if (*p == '$') {
    f |= FIXED_ROW;
    p++;
  }
  *flags = f;
  return fast_row(p, row);
}

// The range functions by their words after '@', each followed by '('.
static int fast_range_function(const char *p, const char **after) {
  static const struct { char word[8]; int length, op; } functions[] = {
      {"sum(", 4, OP_SUM}, {"prod(", 5, OP_PROD}, {"avg(", 4, OP_AVG},
      {"count(", 6, OP_COUNT}, {"stddev(", 7, OP_STDDEV}};
  for (const auto &f : functions) {
    int i = 0;
    while (i < f.length && p[i] == f.word[i])
      i++;
    if (i == f.length) {
      *after = p + i;
      return f.op;
    }
  }
  return 0;
}

// '@' function '(' cell [':' cell] ')'
static const char *fast_call(const char *p, FastPlan *plan) {
  int op = fast_range_function(p, &p);
  FastStep *s = op ? fast_step(plan, op) : nullptr;
  if (!s || !(p = fast_cell(p, &s->row, &s->col, &s->flags)))
    return nullptr;
  s->row2 = s->row, s->col2 = s->col, s->flags2 = s->flags;
  if (*p == ':' && !(p = fast_cell(p + 1, &s->row2, &s->col2, &s->flags2)))
    return nullptr;
  return *p == ')' ? p + 1 : nullptr;
}

// A number token: digits or '.' first, read by the language's scanner as the
// lexer reads it.
static const char *fast_number(const char *p, FastPlan *plan) {
  FastStep *s = fast_step(plan, OP_NUMBER);
  return s ? scan_number_untrapped(p, &s->k) : nullptr;
}

static const char *fast_sum(const char *p, FastPlan *plan);

static const char *fast_operand_kind(const char *p, FastPlan *plan);

// operand: cell | number | '(' sum ')' | '+' operand | '-' operand | '@' call
static const char *fast_operand(const char *p, FastPlan *plan) {
  if (++plan->depth > FAST_PLAN_DEPTH)
    return nullptr;
  p = fast_operand_kind(p, plan);
  plan->depth--;
  return p;
}

static const char *fast_operand_kind(const char *p, FastPlan *plan) {
  char c = *p;
  if (c == '$' || fast_is_upper(c)) {
    FastStep *s = fast_step(plan, OP_REF);
    return s ? fast_cell(p, &s->row, &s->col, &s->flags) : nullptr;
  }
  if (fast_is_digit(c) || c == '.')
    return fast_number(p, plan);
  switch (c) {
  case '(':
    p = fast_sum(p + 1, plan);
    return p && *p == ')' ? p + 1 : nullptr;
  case '+':
    return fast_operand(p + 1, plan);
  case '-':
    p = fast_operand(p + 1, plan);
    return p && fast_step(plan, OP_NEG) ? p : nullptr;
  case '@':
    return fast_call(p + 1, plan);
  default:
    return nullptr;
  }
}

// term: operand { ('*' | '/') operand }
static const char *fast_term(const char *p, FastPlan *plan) {
  p = fast_operand(p, plan);
  while (p && (*p == '*' || *p == '/')) {
    int op = *p;
    p = fast_operand(p + 1, plan);
    if (!p || !fast_step(plan, op))
      return nullptr;
  }
  return p;
}

// sum: term { ('+' | '-') term }
static const char *fast_sum(const char *p, FastPlan *plan) {
  p = fast_term(p, plan);
  while (p && (*p == '+' || *p == '-')) {
    int op = *p;
    p = fast_term(p + 1, plan);
    if (!p || !fast_step(plan, op))
      return nullptr;
  }
  return p;
}

// --- building ---

static CellRef fast_ref(int row, int col, int flags) { return CellRef{flags, lookup_cell(row, col)}; }

static ExprNode *fast_build(const FastPlan *plan) {
  ExprNode *stack[FAST_PLAN_STEPS];
  int top = 0;
  for (int i = 0; i < plan->n; i++) {
    const FastStep &s = plan->steps[i];
    switch (s.op) {
    case OP_REF:
      stack[top++] = new_ref_node(OP_REF, fast_ref(s.row, s.col, s.flags));
      break;
    case OP_NUMBER:
      stack[top++] = new_number_node(OP_NUMBER, s.k);
      break;
    case OP_NEG:
      stack[top - 1] = new_node(OP_NEG, nullptr, stack[top - 1]);
      break;
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
      top--;
      stack[top - 1] = new_node(s.op, stack[top - 1], stack[top]);
      break;
    default: {  // a range function: the corners in the order written
      RangeRef r;
      r.first = fast_ref(s.row, s.col, s.flags);
      r.second = fast_ref(s.row2, s.col2, s.flags2);
      stack[top++] = new_range_node(s.op, r);
      break;
    }
    }
  }
  return stack[0];
}

ExprNode *load_fast_formula(const char *text) {
  FastPlan plan;
  plan.n = 0;
  plan.depth = 0;
  const char *end = fast_sum(text, &plan);
  if (!end || *end != '\0')
    return nullptr;
  return fast_build(&plan);
}

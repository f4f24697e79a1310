// Operands, which bind tighter than any binary operator:
//   operand: cell | '(' formula ')' | '+' operand | '-' operand | ('~' | '!') operand
//          | "fixed" operand | integer | real | m '_' d '_' y | "pi" | "@pi"
//          | string | '@' call
// Every operand takes one level of nesting while it is read.
#include "formula/formula.h"
#include "formula/parser.h"

static const double PI_VALUE = 3.141592653589793;

// A prefix operator's node around the operand after it.
static ExprNode *operand_prefixed(int op) {
  parser_advance();
  ExprNode *e = parse_operand();
  return e ? new_node(op, nullptr, e) : nullptr;
}

// '(' formula ')'
static ExprNode *operand_group() {
  parser_advance();
  ExprNode *e = parse_formula();
  if (e && !parser_expect(')')) {
    free_expr(e);
    return nullptr;
  }
  return e;
}

// A two-digit year stands for 2000-2069 (0-69) or 1970-1999 (70-99).
static int operand_full_year(int year) {
  if (year >= 0 && year <= 69)
    return year + 2000;
  if (year >= 70 && year <= 99)
    return year + 1900;
  return year;
}

// m '_' d '_' y: the date's time stamp, worked out now by @dts.
static ExprNode *operand_date(int month) {
  int day, year;
  if (!parse_integer(&day) || !parser_expect('_') || !parse_integer(&year))
    return nullptr;
  ExprNode *args = new_node(OP_ARGS, new_number_node(OP_NUMBER, day),
                            new_number_node(OP_NUMBER, operand_full_year(year)));
  ExprNode *dts = new_node(OP_DTS, new_number_node(OP_NUMBER, month), args);
  double stamp = eval_number(dts);
  free_expr(dts);
  return new_number_node(OP_NUMBER, stamp);
}

// integer [ '_' integer '_' integer ]
static ExprNode *operand_integer() {
  int value = parser.value.ival;
  parser_advance();
  if (parser_accept('_'))
    return operand_date(value);
  return new_number_node(OP_NUMBER, value);
}

static ExprNode *operand_number(double value) {
  parser_advance();
  return new_number_node(OP_NUMBER, value);
}

static ExprNode *operand_cell() {
  CellRef ref;
  return parse_cell(&ref) ? new_ref_node(OP_REF, ref) : nullptr;
}

// '@' "pi" | '@' call
static ExprNode *operand_at() {
  parser_advance();
  if (parser.tok == K_PI)
    return operand_number(PI_VALUE);
  return parse_call();
}

static ExprNode *operand_dispatch() {
  switch (parser.tok) {
    case TOK_COLUMN:
    case '$':
    case TOK_CELL_NAME: return operand_cell();
    case '(': return operand_group();
    case '+': parser_advance(); return parse_operand();
    case '-': return operand_prefixed(OP_NEG);
    case '~':
    case '!': return operand_prefixed(OP_NOT);
    case K_FIXED: return operand_prefixed(OP_FIXED);
    case TOK_INTEGER: return operand_integer();
    case TOK_REAL: return operand_number(parser.value.fval);
    case K_PI: return operand_number(PI_VALUE);
    case TOK_STRING: return new_string_node(parser_take_string());
    case '@': return operand_at();
    default: parser_syntax_error(); return nullptr;
  }
}

ExprNode *parse_operand() {
  if (!parser_enter())
    return nullptr;
  ExprNode *e = operand_dispatch();
  parser_leave();
  return e;
}

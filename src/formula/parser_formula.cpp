// Formulas, from the loosest binding to the tightest. Each function parses one
// level of the grammar; `first`, when not null, is an operand already read that
// stands at the very start of the formula (the argument of @max may begin so).
// Every function returns an owned tree, or null after a failure, having freed
// whatever it had built.
#include "formula/formula.h"
#include "formula/parser.h"

// A binary node, or null (freeing both) when either side failed.
static ExprNode *formula_join(int op, ExprNode *left, ExprNode *right) {
  if (left && right)
    return new_node(op, left, right);
  free_expr(left);
  free_expr(right);
  return nullptr;
}

// power: operand { '^' operand }       (grouping left: 2^3^2 is (2^3)^2)
static ExprNode *parse_power(ExprNode *first) {
  ExprNode *e = first ? first : parse_operand();
  while (e && parser_accept('^'))
    e = formula_join(OP_POW, e, parse_operand());
  return e;
}

// term: power { ('*' | '/' | '%') power }
static ExprNode *parse_term(ExprNode *first) {
  ExprNode *e = parse_power(first);
  while (e && !parser.failed) {
    int op = parser.tok;
    if (op != '*' && op != '/' && op != '%')
      break;
    parser_advance();
    e = formula_join(op, e, parse_power(nullptr));
  }
  return e;
}

// sum: term { ('+' | '-' | '#') term }
static ExprNode *parse_sum(ExprNode *first) {
  ExprNode *e = parse_term(first);
  while (e && !parser.failed) {
    int op = parser.tok;
    if (op != '+' && op != '-' && op != '#')
      break;
    parser_advance();
    e = formula_join(op, e, parse_term(nullptr));
  }
  return e;
}

// A comparison operator: its node kind, and whether the node is negated
// ("<=" is not '>', ">=" not '<', "!=" and "<>" not '=').
struct Comparison {
  int op;  // 0: the lookahead is no comparison (or a failure)
  int negated;
};

// Reads the comparison at the lookahead with its second character when it has
// one ("<=", "<>", ">=", "!="; blanks allowed between the two).
static Comparison parse_comparison_op() {
  switch (parser.tok) {
    case '=':
      parser_advance();
      return {OP_EQ, 0};
    case '<':
      parser_advance();
      if (parser_accept('='))
        return {OP_GT, 1};
      if (parser_accept('>'))
        return {OP_EQ, 1};
      return {OP_LT, 0};
    case '>':
      parser_advance();
      if (parser_accept('='))
        return {OP_LT, 1};
      return {OP_GT, 0};
    case '!':
      parser_advance();
      if (parser_expect('='))
        return {OP_EQ, 1};
      return {0, 0};
    default:
      return {0, 0};
  }
}

// comparison: sum [ ('<' | '=' | '>' | "<=" | ">=" | "!=" | "<>") sum ]
// Not associative: a<b<c leaves the second '<' to fail where the line goes on.
static ExprNode *parse_comparison(ExprNode *first) {
  ExprNode *e = parse_sum(first);
  if (!e || parser.failed)
    return e;
  Comparison c = parse_comparison_op();
  if (!c.op) {
    if (!parser.failed)
      return e;
    free_expr(e);
    return nullptr;
  }
  e = formula_join(c.op, e, parse_sum(nullptr));
  return e && c.negated ? new_node(OP_NOT, nullptr, e) : e;
}

// and: comparison { '&' comparison }
static ExprNode *parse_and(ExprNode *first) {
  ExprNode *e = parse_comparison(first);
  while (e && parser_accept('&'))
    e = formula_join(OP_AND, e, parse_comparison(nullptr));
  return e;
}

// or: and { '|' and }
static ExprNode *parse_or(ExprNode *first) {
  ExprNode *e = parse_and(first);
  while (e && parser_accept('|'))
    e = formula_join(OP_OR, e, parse_and(nullptr));
  return e;
}

// The middle of a conditional, which may itself be a conditional.
static ExprNode *parse_cond_middle() {
  if (!parser_enter())
    return nullptr;
  ExprNode *e = parse_formula();
  parser_leave();
  return e;
}

// formula: or { '?' formula ':' or }   (grouping left: a?b:c?d:e is (a?b:c)?d:e)
ExprNode *parse_formula_from(ExprNode *first) {
  ExprNode *e = parse_or(first);
  while (e && parser_accept('?')) {
    ExprNode *then = parse_cond_middle();
    ExprNode *alt = then && parser_expect(':') ? parse_or(nullptr) : nullptr;
    e = formula_join(OP_COND, e, formula_join(OP_ALT, then, alt));
  }
  return e;
}

ExprNode *parse_formula() { return parse_formula_from(nullptr); }

// Formulas, from the loosest binding to the tightest: the conditional, then the
// binary levels, read by one loop over a table of levels; operands are in
// parser_operand.cpp. `first`, when not null, is an operand already read that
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

// The binary levels of the grammar, tightest last, each a loop over its own
// operators (all group left but the comparison, which does not chain):
//   or:         and { '|' and }
//   and:        comparison { '&' comparison }
//   comparison: sum [ ('<' | '=' | '>' | "<=" | ">=" | "!=" | "<>") sum ]
//   sum:        term { ('+' | '-' | '#') term }
//   term:       power { ('*' | '/' | '%') power }
//   power:      operand { '^' operand }       (2^3^2 is (2^3)^2)
// They are read by one loop that knows each operator's level (Lua's subexpr): a
// right operand takes only operators of tighter levels, and once a level has
// joined its operands, the loop takes no tighter operator again (that one was
// left over because its level had finished: a<b<c leaves the second '<' to fail
// where the line goes on).
enum {
  LEVEL_NONE = 0,  // the loosest bound: every binary operator
  LEVEL_OR = 3,
  LEVEL_AND = 4,
  LEVEL_COMPARISON = 6,
  LEVEL_SUM = 8,
  LEVEL_TERM = 10,
  LEVEL_POWER = 12,
  LEVEL_ANY = 99,  // the ceiling before anything has been joined
};

// The level of the binary operator token tok, 0 for any other token.
static int formula_level(int tok) {
  switch (tok) {
    case '|': return LEVEL_OR;
    case '&': return LEVEL_AND;
    case '<': case '=': case '>': case '!': return LEVEL_COMPARISON;
    case '+': case '-': case '#': return LEVEL_SUM;
    case '*': case '/': case '%': return LEVEL_TERM;
    case '^': return LEVEL_POWER;
    default: return 0;
  }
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

static ExprNode *parse_binary(ExprNode *first, int bound);

// e followed by a comparison and its right-hand sum; null (all freed) on failure.
static ExprNode *formula_compare(ExprNode *e) {
  Comparison c = parse_comparison_op();
  if (!c.op) {
    free_expr(e);
    return nullptr;
  }
  e = formula_join(c.op, e, parse_binary(nullptr, LEVEL_COMPARISON));
  return e && c.negated ? new_node(OP_NOT, nullptr, e) : e;
}

// The operators looser than nothing but bound: first (or an operand read here)
// and every operator after it of a level above bound, as the levels above say.
static ExprNode *parse_binary(ExprNode *first, int bound) {
  ExprNode *e = first ? first : parse_operand();
  int ceiling = LEVEL_ANY;  // the loosest level joined so far bounds the next
  while (e && !parser.failed) {
    int op = parser.tok, level = formula_level(op);
    if (level <= bound || level > ceiling)
      break;
    if (level == LEVEL_COMPARISON) {
      e = formula_compare(e);
      ceiling = LEVEL_COMPARISON - 1;
      continue;
    }
    parser_advance();
    e = formula_join(op, e, parse_binary(nullptr, level));
    ceiling = level;
  }
  return e;
}

// or, the loosest binary level.
static ExprNode *parse_or(ExprNode *first) { return parse_binary(first, LEVEL_NONE); }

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

// A whole formula (or an argument's): refused past MAX_FORMULA_DEPTH levels.
ExprNode *parse_formula() {
  ExprNode *e = parse_formula_from(nullptr);
  if (e && parser.depth == 0 && expr_deeper_than(e, MAX_FORMULA_DEPTH)) {
    free_expr(e);
    parser.failed = PARSE_SYNTAX_ERROR;
    parse_error("formula nested too deeply");
    return nullptr;
  }
  return e;
}

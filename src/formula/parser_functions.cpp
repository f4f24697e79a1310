// The built-in functions: their table (keyword, node kind, argument shape and
// printed name, shared with the printer) and the calls after '@'.
//   call: name | name '(' arguments ')'     (arguments as the shape says)
#include <iterator>
#include "formula/parser.h"

// --- the table ---

static constexpr FunctionForm function_forms[] = {
    {K_SUM, OP_SUM, FN_RANGE, "@sum("},
    {K_PROD, OP_PROD, FN_RANGE, "@prod("},
    {K_AVG, OP_AVG, FN_RANGE, "@avg("},
    {K_COUNT, OP_COUNT, FN_RANGE, "@count("},
    {K_STDDEV, OP_STDDEV, FN_RANGE, "@stddev("},
    {K_MAX, OP_MAX, FN_MAXMIN, "@max("},
    {K_MIN, OP_MIN, FN_MAXMIN, "@min("},
    {0, OP_RANGE_MAX, FN_RANGE, "@max("},
    {0, OP_RANGE_MIN, FN_RANGE, "@min("},
    {K_ABS, OP_ABS, FN_ONE, "@abs("},
    {K_ACOS, OP_ACOS, FN_ONE, "@acos("},
    {K_ASIN, OP_ASIN, FN_ONE, "@asin("},
    {K_ATAN, OP_ATAN, FN_ONE, "@atan("},
    {K_ATAN2, OP_ATAN2, FN_TWO, "@atan2("},
    {K_CEIL, OP_CEIL, FN_ONE, "@ceil("},
    {K_COS, OP_COS, FN_ONE, "@cos("},
    {K_EXP, OP_EXP, FN_ONE, "@exp("},
    {K_FABS, OP_FABS, FN_ONE, "@fabs("},
    {K_FLOOR, OP_FLOOR, FN_ONE, "@floor("},
    {K_HYPOT, OP_HYPOT, FN_TWO, "@hypot("},
    {K_LN, OP_LN, FN_ONE, "@ln("},
    {K_LOG, OP_LOG, FN_ONE, "@log("},
    {K_POW, OP_POWF, FN_TWO, "@pow("},
    {K_SIN, OP_SIN, FN_ONE, "@sin("},
    {K_SQRT, OP_SQRT, FN_ONE, "@sqrt("},
    {K_TAN, OP_TAN, FN_ONE, "@tan("},
    {K_DTR, OP_DTR, FN_ONE, "@dtr("},
    {K_RTD, OP_RTD, FN_ONE, "@rtd("},
    {K_RND, OP_RND, FN_ONE, "@rnd("},
    {K_ROUND, OP_ROUND, FN_TWO, "@round("},
    {K_HOUR, OP_HOUR, FN_ONE, "@hour("},
    {K_MINUTE, OP_MINUTE, FN_ONE, "@minute("},
    {K_SECOND, OP_SECOND, FN_ONE, "@second("},
    {K_MONTH, OP_MONTH, FN_ONE, "@month("},
    {K_DAY, OP_DAY, FN_ONE, "@day("},
    {K_YEAR, OP_YEAR, FN_ONE, "@year("},
    {K_DATE, OP_DATE, FN_ONE, "@date("},
    {K_UPPER, OP_UPPER, FN_ONE, "@upper("},
    {K_LOWER, OP_LOWER, FN_ONE, "@lower("},
    {K_CAPITAL, OP_CAPITAL, FN_ONE, "@capital("},
    {K_DTS, OP_DTS, FN_THREE_ARGS, "@dts("},
    {K_TTS, OP_TTS, FN_THREE_ARGS, "@tts("},
    {K_STON, OP_STON, FN_ONE, "@ston("},
    {K_FMT_FN, OP_FMT, FN_TWO, "@fmt("},
    {K_EQS, OP_EQS, FN_TWO, "@eqs("},
    {K_NOW, OP_NOW, FN_NONE, "@now"},
    {K_FV, OP_FV, FN_THREE_ALT, "@fv("},
    {K_PV, OP_PV, FN_THREE_ALT, "@pv("},
    {K_PMT, OP_PMT, FN_THREE_ALT, "@pmt("},
    {K_NVAL, OP_NVAL, FN_TWO, "@nval("},
    {K_SVAL, OP_SVAL, FN_TWO, "@sval("},
    {K_EXT, OP_EXT, FN_TWO, "@ext("},
    {K_SUBSTR, OP_SUBSTR, FN_THREE_ARGS, "@substr("},
    {K_STINDEX, OP_STINDEX, FN_LOOKUP, "@stindex("},
    {K_INDEX, OP_INDEX, FN_LOOKUP, "@index("},
    {K_LOOKUP, OP_LOOKUP, FN_LOOKUP, "@lookup("},
    {K_HLOOKUP, OP_HLOOKUP, FN_HVLOOKUP, "@hlookup("},
    {K_VLOOKUP, OP_VLOOKUP, FN_HVLOOKUP, "@vlookup("},
    {K_IF, OP_IF, FN_THREE_ARGS, "@if("},
    {K_MYROW, OP_MYROW, FN_NONE, "@myrow"},
    {K_MYCOL, OP_MYCOL, FN_NONE, "@mycol"},
    {K_COLTOA, OP_COLTOA, FN_ONE, "@coltoa("},
    {K_NUMITER, OP_NUMITER, FN_NONE, "@numiter"},
    {K_MATRIX_ADD, OP_MATRIX_ADD, FN_MATRIX3, "@matrix_add("},
    {K_MATRIX_SUB, OP_MATRIX_SUB, FN_MATRIX3, "@matrix_sub("},
    {K_MATRIX_INV, OP_MATRIX_INV, FN_MATRIX2, "@matrix_inv("},
    {K_MATRIX_MULT, OP_MATRIX_MULT, FN_MATRIX3, "@matrix_mult("},
    {K_MATRIX_TRANS, OP_MATRIX_TRANS, FN_MATRIX2, "@matrix_trans("},
};
// Every function kind from 256 to 319 but the two unused codes and OP_LIST, the
// five range functions and the two range forms of @max and @min.
static_assert(std::size(function_forms) == (OP_MATRIX_TRANS - OP_ACOS + 1) - 3 + 5 + 2);

// Where each keyword token and each node kind stands in function_forms (-1:
// nowhere), built from the table at compile time; the first entry wins, as a
// search from the start would find it.
enum { FUNCTION_TOKENS = K_GRAPH - K_ERROR + 1, FUNCTION_OPS = OP_MATRIX_TRANS + OP_RANGE_ARG + 1 };
struct FunctionIndex {
  signed char by_token[FUNCTION_TOKENS];
  signed char by_op[FUNCTION_OPS];
};
static_assert(std::size(function_forms) <= 127);

static constexpr FunctionIndex function_index_of_table() {
  FunctionIndex index{};
  for (signed char &i : index.by_token)
    i = -1;
  for (signed char &i : index.by_op)
    i = -1;
  for (int i = int(std::size(function_forms)) - 1; i >= 0; i--) {
    const FunctionForm &f = function_forms[i];
    if (f.token >= K_ERROR && f.token <= K_GRAPH)
      index.by_token[f.token - K_ERROR] = static_cast<signed char>(i);
    if (f.op >= 0 && f.op < FUNCTION_OPS)
      index.by_op[f.op] = static_cast<signed char>(i);
  }
  return index;
}
static constexpr FunctionIndex function_index = function_index_of_table();

// Every entry is reachable through the index: no token or kind outside its range.
static constexpr bool function_index_complete() {
  for (const FunctionForm &f : function_forms)
    if ((f.token != 0 && (f.token < K_ERROR || f.token > K_GRAPH)) || f.op < 0 || f.op >= FUNCTION_OPS)
      return false;
  return true;
}
static_assert(function_index_complete());

const FunctionForm *function_by_token(int token) {
  if (token < K_ERROR || token > K_GRAPH)
    return nullptr;
  int i = function_index.by_token[token - K_ERROR];
  return i < 0 ? nullptr : &function_forms[i];
}

const FunctionForm *function_by_op(int op) {
  if (op < 0 || op >= FUNCTION_OPS)
    return nullptr;
  int i = function_index.by_op[op];
  return i < 0 ? nullptr : &function_forms[i];
}

// --- arguments ---

// ',' formula, joined to what was read before; null (all freed) after a failure.
static ExprNode *call_next_formula(ExprNode *before) {
  if (!before)
    return nullptr;
  if (parser_expect(','))
    if (ExprNode *e = parse_formula())
      return e;
  free_expr(before);
  return nullptr;
}

// A range argument as the node that holds it.
static ExprNode *call_range_operand(int op) {
  RangeRef r;
  return parse_area(&r) ? new_range_node(op, r) : nullptr;
}

// The closing ')' of a call whose node is e.
static ExprNode *call_close(ExprNode *e) {
  if (e && parser_expect(')'))
    return e;
  free_expr(e);
  return nullptr;
}

static ExprNode *call_pair(int op, ExprNode *a, ExprNode *b) {
  if (a && b)
    return new_node(op, a, b);
  free_expr(a);
  free_expr(b);
  return nullptr;
}

// (a, b) or (a, b, c), the third joined to the second by pair_op.
static ExprNode *call_formulas(int op, int pair_op) {
  ExprNode *a = parse_formula();
  ExprNode *b = call_next_formula(a);
  if (!b)
    return nullptr;
  if (!pair_op)
    return new_node(op, a, b);
  ExprNode *c = call_next_formula(b);
  if (!c) {
    free_expr(a);
    return nullptr;
  }
  return new_node(op, a, new_node(pair_op, b, c));
}

// L: formula { ',' formula }, chained backwards through OP_LIST nodes.
static ExprNode *call_list() {
  ExprNode *list = nullptr;
  do {
    ExprNode *e = parse_formula();
    if (!e) {
      free_expr(list);
      return nullptr;
    }
    list = new_node(OP_LIST, list, e);
  } while (parser_accept(','));
  return list;
}

// @max(R) and @min(R), or @max(e, L) and @min(e, L): a lone cell is the range form.
static ExprNode *call_maxmin(int op) {
  int range_op = op == OP_MAX ? OP_RANGE_MAX : OP_RANGE_MIN;
  ExprNode *first = nullptr;
  if (parser.tok == TOK_RANGE_NAME)
    return call_range_operand(range_op);
  if (parser_at_cell()) {
    RangeRef r;
    if (!parse_cell(&r.first))
      return nullptr;
    if (parser.tok == ':' || parser.tok == ')') {
      r.second = r.first;
      if (parser_accept(':') && !parse_cell(&r.second))
        return nullptr;
      return new_range_node(range_op, r);
    }
    first = new_ref_node(OP_REF, r.first);
  }
  ExprNode *e = parse_formula_from(first);
  if (!e || !parser_expect(',')) {
    free_expr(e);
    return nullptr;
  }
  return call_pair(op, call_list(), e);
}

// (e, R) and (e, R, n) of the lookups.
static ExprNode *call_lookup(int op, int with_offset) {
  ExprNode *key = parse_formula();
  ExprNode *range = key && parser_expect(',') ? call_range_operand(op + OP_RANGE_ARG) : nullptr;
  if (!with_offset || !range)
    return call_pair(op, key, range);
  ExprNode *offset = parser_expect(',') ? parse_formula() : nullptr;
  return call_pair(op, call_pair(OP_ARGS, key, offset), range);
}

// (R, R) and (R, R, R) of the matrix functions.
static ExprNode *call_matrix(int op, int three) {
  int arg_op = op + OP_RANGE_ARG;
  ExprNode *a = call_range_operand(arg_op);
  ExprNode *b = a && parser_expect(',') ? call_range_operand(arg_op) : nullptr;
  if (!three || !b)
    return call_pair(op, a, b);
  ExprNode *c = parser_expect(',') ? call_range_operand(arg_op) : nullptr;
  return call_pair(op, a, call_pair(OP_ALT, b, c));
}

static ExprNode *call_arguments(const FunctionForm *f) {
  switch (f->shape) {
    case FN_RANGE: return call_range_operand(f->op);
    case FN_MAXMIN: return call_maxmin(f->op);
    case FN_ONE: {
      ExprNode *e = parse_formula();
      return e ? new_node(f->op, nullptr, e) : nullptr;
    }
    case FN_TWO: return call_formulas(f->op, 0);
    case FN_THREE_ARGS: return call_formulas(f->op, OP_ARGS);
    case FN_THREE_ALT: return call_formulas(f->op, OP_ALT);
    case FN_LOOKUP: return call_lookup(f->op, 0);
    case FN_HVLOOKUP: return call_lookup(f->op, 1);
    case FN_MATRIX3: return call_matrix(f->op, 1);
    case FN_MATRIX2: return call_matrix(f->op, 0);
    case FN_NONE: break;
  }
  return nullptr;
}

ExprNode *parse_call() {
  const FunctionForm *f = parser.failed ? nullptr : function_by_token(parser.tok);
  if (!f) {
    parser_syntax_error();
    return nullptr;
  }
  parser_advance();
  if (f->shape == FN_NONE)
    return new_node(f->op, nullptr, nullptr);
  if (!parser_expect('('))
    return nullptr;
  return call_close(call_arguments(f));
}

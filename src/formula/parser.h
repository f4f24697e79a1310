// Shared by the parser's files (parser_*.cpp) and the expression printer: the
// lookahead token, the failure state of the line being parsed, and the table of
// built-in functions with the shape of their arguments.
#pragma once
#include "formula/expr.h"
#include "formula/lexer.h"

// How the line being parsed is faring.
enum { PARSE_GOING = 0, PARSE_SYNTAX_ERROR = 1, PARSE_OVERFLOW = 2 };

// The deepest a formula may nest: parentheses, prefix operators, function calls
// and the middle of a conditional each take one level.
enum { MAX_NESTING = 150 };

struct ParserState {
  int tok;            // the lookahead token
  TokenValue value;   // its value (token_value as it was right after the token)
  int string_owned;   // 1: the lookahead is a TOK_STRING whose text nobody took yet
  int depth;          // current nesting, 0 at the top of a formula
  int failed;         // PARSE_*
};
extern ParserState parser;

// --- the lookahead (parser_tokens.cpp) ---
void parser_start();            // reads the first token of line_buf at line_pos
void parser_read_value(int tok);  // the lookahead's value from token_value (tok has one)
void parser_drop_string();        // frees the untaken string literal of the lookahead
// The next lookahead; frees an untaken string literal. Inline: it runs once a token.
inline void parser_advance() {
  if (parser.string_owned)
    parser_drop_string();
  int tok = next_token();
  parser.tok = tok;
  parser.string_owned = tok == TOK_STRING;
  if (tok >= TOK_STRING && tok <= TOK_COLUMN)
    parser_read_value(tok);
}
char *parser_take_string();     // the lookahead TOK_STRING's text (now the caller's), then advances
// 1 and advances when the lookahead is tok, else 0 (inline: the parser asks it
// at every operator of every level).
inline int parser_accept(int tok) {
  if (parser.failed || parser.tok != tok)
    return 0;
  parser_advance();
  return 1;
}
int parser_expect(int tok);     // as parser_accept, but a mismatch is a syntax error
int parser_at_end();            // 1 at the end of the line, else a syntax error and 0
void parser_syntax_error();     // reports "syntax error" once for the line
int parser_overflow();          // the failure past MAX_NESTING: "yacc stack overflow", 0
// One level deeper: 0 after a failure or past MAX_NESTING. Inline, as parser_leave:
// every operand takes a level.
inline int parser_enter() {
  if (parser.failed)
    return 0;
  if (++parser.depth <= MAX_NESTING)
    return 1;
  return parser_overflow();
}
inline void parser_leave() { parser.depth--; }

// --- cells and ranges (parser_cells.cpp); each returns 1, or 0 after a syntax error ---
int parser_at_cell();           // the lookahead can start a cell
int parser_at_area();           // ... a cell or a range name
int parse_cell(CellRef *out);
int parse_range(RangeRef *out);  // two corners or a range name
int parse_area(RangeRef *out);   // a range, or one cell as both corners
RangeRef parser_highlighted_range();  // anchor to cursor, flags 0
char *parse_name();             // a string literal, or a cell's label; null after an error
int parse_integer(int *out);    // one TOK_INTEGER
int parse_row(int *out);        // a row number: a TOK_INTEGER or a real written in digits
int parse_signed_number(double *out);  // any number of '+'/'-' then an integer or real

// --- formulas (parser_formula.cpp, parser_functions.cpp); null after a failure ---
ExprNode *parse_formula();
// The same, when the first operand was already read (it is consumed even on failure).
ExprNode *parse_formula_from(ExprNode *first);
ExprNode *parse_operand();
ExprNode *parse_call();          // after '@': a built-in function call

// --- built-in functions ---
enum FunctionShape {
  FN_RANGE,       // (R): the range node itself
  FN_MAXMIN,      // (R) as the range form, or (e, L) as the list form
  FN_ONE,         // (e): right = e
  FN_TWO,         // (a, b): left = a, right = b
  FN_THREE_ARGS,  // (a, b, c): left = a, right = OP_ARGS(b, c)
  FN_THREE_ALT,   // (a, b, c): left = a, right = OP_ALT(b, c)
  FN_LOOKUP,      // (e, R): left = e, right = range operand
  FN_HVLOOKUP,    // (e, R, n): left = OP_ARGS(e, n), right = range operand
  FN_NONE,        // no parentheses, no operands
  FN_MATRIX3,     // (R, R, R): left = R, right = OP_ALT(R, R), as range operands
  FN_MATRIX2,     // (R, R): left = R, right = R
};

struct FunctionForm {
  int token;         // keyword after '@'; 0 for the range forms of @max and @min
  int op;            // node kind
  FunctionShape shape;
  const char *name;  // as printed, with "(" where it takes arguments
};
const FunctionForm *function_by_token(int token);
const FunctionForm *function_by_op(int op);

// The parser's lookahead token and its failure state: one token is read ahead,
// a string literal nobody takes is freed, every error goes through parse_error.
#include "formula/formula.h"
#include "formula/parser.h"
#include "sheet/sheet.h"

ParserState parser;

static void parser_read() {
  parser.tok = next_token();
  parser.value = token_value;
  parser.string_owned = parser.tok == TOK_STRING;
}

void parser_start() {
  parser.depth = 0;
  parser.failed = PARSE_GOING;
  parser.string_owned = 0;
  parser_read();
}

void parser_advance() {
  if (parser.string_owned)
    zarnxfree(parser.value.sval);
  parser.string_owned = 0;
  parser_read();
}

char *parser_take_string() {
  char *text = parser.value.sval;
  parser.string_owned = 0;
  parser_advance();
  return text;
}

void parser_syntax_error() {
  if (parser.failed)
    return;
  parser.failed = PARSE_SYNTAX_ERROR;
  parse_error("syntax error");
}

int parser_accept(int tok) {
  if (parser.failed || parser.tok != tok)
    return 0;
  parser_advance();
  return 1;
}

int parser_expect(int tok) {
  if (parser_accept(tok))
    return 1;
  parser_syntax_error();
  return 0;
}

int parser_at_end() {
  if (!parser.failed && parser.tok == TOK_EOL)
    return 1;
  parser_syntax_error();
  return 0;
}

int parser_enter() {
  if (parser.failed)
    return 0;
  if (++parser.depth <= MAX_NESTING)
    return 1;
  parser.failed = PARSE_OVERFLOW;
  parse_error("yacc stack overflow");
  return 0;
}

void parser_leave() { parser.depth--; }

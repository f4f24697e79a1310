// The parser's lookahead token and its failure state: one token is read ahead,
// a string literal nobody takes is freed, every error goes through parse_error.
#include "formula/formula.h"
#include "formula/parser.h"
#include "sheet/sheet.h"

ParserState parser;

// Only the member the token kind uses is copied: a copy of the whole union right
// after the lexer stored one small member of it makes the processor wait.
void parser_read_value(int tok) {
  switch (tok) {
    case TOK_INTEGER:
    case TOK_COLUMN: parser.value.ival = token_value.ival; break;
    case TOK_REAL: parser.value.fval = token_value.fval; break;
    case TOK_STRING: parser.value.sval = token_value.sval; break;
    case TOK_CELL_NAME: parser.value.cval = token_value.cval; break;
    case TOK_RANGE_NAME: parser.value.rval = token_value.rval; break;
    default: break;
  }
}

void parser_drop_string() {
  zarnxfree(parser.value.sval);
  parser.string_owned = 0;
}

void parser_start() {
  lex_place_words = nullptr;
  parser.depth = 0;
  parser.failed = PARSE_GOING;
  parser.string_owned = 0;
  parser_advance();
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

int parser_overflow() {
  parser.failed = PARSE_OVERFLOW;
  parse_error("yacc stack overflow");
  return 0;
}

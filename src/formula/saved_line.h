// Keeping the command line aside while its buffer is borrowed. The expression
// printer builds its text in line_buf, and loading parses each file line there:
// whoever does either while a line is being edited or parsed keeps the line, its
// position and the parser's state in a SavedLine and puts them back afterwards.
#pragma once
#include "formula/lexer.h"
#include "formula/parser.h"

struct SavedLine {
  LineKept line;      // line_buf and line_pos, whatever the line's length (heap copy)
  ParserState state;  // the parser's lookahead and failure state
};

void line_keep(SavedLine *saved);
// Puts the line back and frees the copy; each kept line is restored exactly once.
void line_restore(SavedLine *saved);

// Keeping the command line aside while its buffer is borrowed. The expression
// printer builds its text in line_buf, and loading parses each file line there:
// whoever does either while a line is being edited or parsed keeps the line, its
// position and the parser's state in a SavedLine and puts them back afterwards.
#pragma once
#include "formula/parser.h"

struct SavedLine {
  char text[LINE_BUF_SIZE];  // line_buf
  int pos;                   // line_pos
  int truncated;             // line_truncated
  ParserState state;         // the parser's lookahead and failure state
};

void line_keep(SavedLine *saved);
void line_restore(const SavedLine *saved);

// The row-number shortcut of the lexer (lex_row_number) against next_token: it
// must read exactly the TOK_INTEGER that next_token reads at the same place, and
// leave everything else (blanks, reals, long numbers, other tokens) to it.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include "formula/lexer.h"

namespace {

// One reading of a text by either reader. Both helpers copy the text into the shared line_buf,
// rewind line_pos and start from {0, -1, 0}, so a refusal by the shortcut equals a token of
// another kind field by field. The buffer-end test sets the same globals by hand.
struct RowRead {
  int found;
  int row;
  int pos;
};

RowRead shortcut_read(const char *text) {
  strcpy(line_buf, text);
  line_pos = 0;
  RowRead r{0, -1, 0};
  // On a refusal row must still be -1 and line_pos still 0, which shows that the shortcut touched
  // neither.
  r.found = lex_row_number(&r.row);
  r.pos = line_pos;
  return r;
}

// What next_token makes of the same text, in the shortcut's terms.
RowRead token_read(const char *text) {
  strcpy(line_buf, text);
  line_pos = 0;
  RowRead r{0, -1, 0};
  // A text with a blank in front counts as not found even when next_token gets an integer out of
  // it, so " 5" gives {0, -1, 0} here too.
  if (next_token() == TOK_INTEGER && !(text[0] == ' ' || text[0] == '\t')) {
    r.found = 1;
    r.row = token_value.ival;
    r.pos = line_pos;
  } else {
    r.pos = 0;
  }
  return r;
}

TEST(LexerRowNumber, ReadsWhatNextTokenReads) {
  struct { const char *name, *text; int found, row, pos; } cases[] = {
      {"one digit", "5", 1, 5, 1},
      {"row zero", "0+1", 1, 0, 1},
      {"before an operator", "12*2", 1, 12, 2},
      {"before a colon", "7:B9", 1, 7, 1},
      {"leading zeros", "007)", 1, 7, 3},
      {"largest integer token", "32767", 1, 32767, 5},
      {"past the integer tokens", "32768", 0, -1, 0},
      {"six digits", "123456", 0, -1, 0},
      {"five digits past the limit", "99999", 0, -1, 0},
      {"a real", "1.5", 0, -1, 0},
      {"an exponent", "1e3", 0, -1, 0},
      {"a capital exponent", "2E1", 0, -1, 0},
      {"a blank first", " 5", 0, -1, 0},
      {"a dollar first", "$5", 0, -1, 0},
      {"a letter", "A5", 0, -1, 0},
      {"end of line", "", 0, -1, 0},
      {"a word after", "5x", 1, 5, 1},
      {"a blank after", "42 ", 1, 42, 2},
  };
  for (const auto &c : cases) {
    RowRead got = shortcut_read(c.text);
    EXPECT_EQ(got.found, c.found) << c.name;
    EXPECT_EQ(got.row, c.row) << c.name;
    EXPECT_EQ(got.pos, c.pos) << c.name;
    RowRead lexed = token_read(c.text);
    EXPECT_EQ(got.found, lexed.found) << c.name << ": next_token disagrees";
    EXPECT_EQ(got.row, lexed.row) << c.name << ": next_token disagrees";
    EXPECT_EQ(got.pos, lexed.pos) << c.name << ": next_token disagrees";
  }
}

TEST(LexerRowNumber, EveryRowOfTheTableAgreesWithNextToken) {
  char text[16];
  // Steps of 7 land exactly on 32767 (4681 x 7), the last row found, then go on from 32774, where
  // both must report nothing.
  for (int row = 0; row < 40000; row += 7) {
    snprintf(text, sizeof text, "%d)", row);
    RowRead got = shortcut_read(text), lexed = token_read(text);
    ASSERT_EQ(got.found, lexed.found) << text;
    ASSERT_EQ(got.row, lexed.row) << text;
    ASSERT_EQ(got.pos, lexed.pos) << text;
  }
}

TEST(LexerRowNumber, StopsAtTheEndOfTheBuffer) {
  // This leaves no terminator, so only line_buf_size can stop the digits: the bytes at size - 3
  // and size - 2 give 99.
  memset(line_buf, '9', line_buf_size);
  line_pos = line_buf_size - 3;
  int row = -1;
  EXPECT_EQ(lex_row_number(&row), 1) << "the last byte is the end of the line";
  EXPECT_EQ(row, 99);
  EXPECT_EQ(line_pos, line_buf_size - 1);
  line_pos = line_buf_size - 1;
  EXPECT_EQ(lex_row_number(&row), 0);
  line_pos = -1;
  EXPECT_EQ(lex_row_number(&row), 0);
}

}  // namespace

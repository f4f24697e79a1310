// The row number of a cell name: scan_row_number on text, and lex_cell_row on
// line_buf after a column's letters, against next_token: below 32768 it reads
// the TOK_INTEGER next_token reads there, above it the same digits that
// next_token reads as a real, and it leaves reals and other tokens alone.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include "formula/lexer.h"
#include "sheet/sheet.h"

namespace {

struct RowRead {
  int found;
  int row;
  int fixed;
  int pos;
};

RowRead cell_row_read(const char *text) {
  strcpy(line_buf, text);
  line_pos = 0;
  RowRead r{0, -1, 0, 0};
  r.found = lex_cell_row(&r.row, &r.fixed);
  r.pos = line_pos;
  return r;
}

TEST(LexerRowNumber, ScannerReadsDigitsOfAnyLength) {
  struct { const char *name, *text; int consumed, row; } cases[] = {
      {"one digit", "5", 1, 5},
      {"row zero", "0+1", 1, 0},
      {"leading zeros", "007)", 3, 7},
      {"largest integer token", "32767", 5, 32767},
      {"first row past 16 bits", "32768", 5, 32768},
      {"six digits", "999999:", 6, 999999},
      {"a million", "1000000", 7, 1000000},
      {"the last row", "16777215", 8, MAX_TABLE_ROWS - 1},
      {"past the last row", "16777216", 8, -1},
      {"far past it", "99999999999999999999999", 23, -1},
      {"many leading zeros", "0000000000000000012", 19, 12},
      {"a word after", "5x", 1, 5},
      {"a real", "1.5", -1, 0},
      {"an exponent", "1e3", -1, 0},
      {"a capital exponent", "2E1", -1, 0},
      {"a long real", "123456789.5", -1, 0},
      {"no digit", "x5", -1, 0},
      {"a blank first", " 5", -1, 0},
      {"end of text", "", -1, 0},
  };
  for (const auto &c : cases) {
    int row = -7;
    const char *end = scan_row_number(c.text, &row);
    if (c.consumed < 0) {
      EXPECT_EQ(end, nullptr) << c.name;
      EXPECT_EQ(row, -7) << c.name << ": nothing stored";
      continue;
    }
    ASSERT_NE(end, nullptr) << c.name;
    EXPECT_EQ(end - c.text, c.consumed) << c.name;
    EXPECT_EQ(row, c.row) << c.name;
  }
}

TEST(LexerRowNumber, CellRowTakesBlanksAndDollar) {
  struct { const char *name, *text; int found, row, fixed, pos; } cases[] = {
      {"digits", "12*2", 1, 12, 0, 2},
      {"a blank first", " 5", 1, 5, 0, 2},
      {"a dollar first", "$5", 1, 5, 1, 2},
      {"blanks round the dollar", " $ 40000)", 1, 40000, 1, 8},
      {"a long row", "999999", 1, 999999, 0, 6},
      {"past the last row", "$16777216+1", -1, -1, 1, 9},
      {"a real", "1.5", 0, -1, 0, 0},
      {"a dollar then a real", "$1e3", 0, -1, 1, 0},
      {"a letter", "A5", 0, -1, 0, 0},
      {"end of line", "", 0, -1, 0, 0},
  };
  for (const auto &c : cases) {
    RowRead got = cell_row_read(c.text);
    EXPECT_EQ(got.found, c.found) << c.name;
    if (c.found > 0) {
      EXPECT_EQ(got.row, c.row) << c.name;
    }
    if (c.found != 0) {
      EXPECT_EQ(got.fixed, c.fixed) << c.name;
    }
    EXPECT_EQ(got.pos, c.pos) << c.name;
  }
}

// Every row read in a cell name is the number next_token reads from the same
// digits: an integer token below 32768, a real of the same value above.
TEST(LexerRowNumber, AgreesWithNextTokenAcrossTheRows) {
  char text[24];
  for (long row = 0; row < MAX_TABLE_ROWS; row = row < 70000 ? row + 7 : row * 3 + 1) {
    snprintf(text, sizeof text, "%ld)", row);
    RowRead got = cell_row_read(text);
    ASSERT_EQ(got.found, 1) << text;
    ASSERT_EQ(got.row, row) << text;
    strcpy(line_buf, text);
    line_pos = 0;
    int tok = next_token();
    ASSERT_EQ(got.pos, line_pos) << text;
    if (row <= 32767) {
      ASSERT_EQ(tok, TOK_INTEGER) << text;
      ASSERT_EQ(token_value.ival, row) << text;
    } else {
      ASSERT_EQ(tok, TOK_REAL) << text << ": a number literal keeps its reading";
      ASSERT_EQ(token_value.fval, double(row)) << text;
    }
  }
}

TEST(LexerRowNumber, StopsAtTheEndOfTheBuffer) {
  memset(line_buf, '9', line_buf_size);
  line_pos = line_buf_size - 3;
  int row = -1, fixed = 0;
  EXPECT_EQ(lex_cell_row(&row, &fixed), 1) << "the last byte is the end of the line";
  EXPECT_EQ(row, 99);
  EXPECT_EQ(line_pos, line_buf_size - 1);
  line_pos = line_buf_size - 1;
  EXPECT_EQ(lex_cell_row(&row, &fixed), 0);
  line_pos = -1;
  EXPECT_EQ(lex_cell_row(&row, &fixed), 0);
}

}  // namespace

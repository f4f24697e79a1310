// No line breaks the parser: arbitrary bytes and random soups of the language's
// own tokens, up to the longest line, are either executed or refused, and the
// table stays consistent. Lines never start with a statement that touches files.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>
#include "fake_ui.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "sheet_fixture.h"

namespace {

// The sheet is reset per test, not per line, so within a test each random line runs on whatever
// the lines before it left behind.
struct RobustTest : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
};

// Copies at most LINE_BUF_SIZE - 1 bytes and adds the terminator, so longer text is cut.
// parse_line takes its input from line_buf, starting at line_pos.
int run(const std::string &text) {
  size_t n = std::min(text.size(), size_t(LINE_BUF_SIZE - 1));
  memcpy(line_buf, text.data(), n);
  line_buf[n] = '\0';
  line_pos = 0;
  return parse_line();
}

const char *const starts[] = {"let A0 = ", "label B1 = ", "set ", "goto ", "fill A0:B2 ",
                              "copy A0:A2 ", "define \"nm\" ", "format A ", "fmt A0 ", ""};

TEST_F(RobustTest, ArbitraryBytes) {
  // A fixed seed makes mt19937 repeat the same lines on each run, so a failing index can be
  // reproduced.
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; i++) {
    std::string line = starts[i % std::size(starts)];
    size_t n = rng() % (i % 10 == 0 ? 1100 : 60);
    // The bytes run from 1 to 255; a zero would end the line early.
    for (size_t j = 0; j < n; j++)
      line += char(1 + rng() % 255);
    int result = run(line);
    EXPECT_TRUE(result == 0 || result == 1) << i;
    fake_ui_reset();
  }
}

TEST_F(RobustTest, TokenSoups) {
  static const char *const tokens[] = {
      "(", ")", "+", "-", "*", "/", "^", "%", "#", "&", "|", "?", ":", ",", "<", ">", "=", "!",
      "~", "_", "$", "@", "[", "]", "A0", "B", "12", "3.5", "1e3", "40000", "\"s\"", "\"",
      "fixed", "pi", "@sum(", "@max(", "@min(", "@if(", "@index(", "@vlookup(", "@now",
      "@matrix_add(", "@abs(", "@pv(", "A0:B3", "error", "iterations", "auto", "tblstyle",
      " ", "zz99", "ab", "@ext(", "@dts("};
  std::mt19937 rng(11);
  for (int i = 0; i < 5000; i++) {
    std::string line = starts[i % std::size(starts)];
    size_t n = rng() % (i % 20 == 0 ? 400 : 25);
    for (size_t j = 0; j < n; j++)
      line += tokens[rng() % std::size(tokens)];
    int result = run(line);
    EXPECT_TRUE(result == 0 || result == 1) << line;
    fake_ui_reset();
    // One bad line is enough: later ones would run on a damaged sheet.
    if (HasFailure())
      break;
  }
}

TEST_F(RobustTest, LongestLines) {
  std::string sum = "let A0 = 1";
  // Stops short of the buffer size, so run cuts nothing.
  while (sum.size() + 2 < LINE_BUF_SIZE - 1)
    sum += "+1";
  EXPECT_EQ(run(sum), 0);
  EXPECT_EQ(fake_ui_last_message(), "");
  // The prefix takes 9 characters: let A0 = 1+1+1 has 14, and (14 - 9) / 2 + 1 is 3.
  EXPECT_EQ(cell_peek(0, 0)->value, double((sum.size() - 9) / 2 + 1));

  std::string text = "label A1 = \"" + std::string(LINE_BUF_SIZE, 'x');
  EXPECT_EQ(run(text), 0) << "cut at the buffer's end, an unclosed string runs to it";
  // The 12 is the length of the text up to and including the opening quote.
  EXPECT_EQ(strlen(cell_peek(1, 0)->label), size_t(LINE_BUF_SIZE - 1 - 12));
}

}  // namespace

// The matrix operations from the main menu in the real window: the string prompt
// on row 0 (its mark, its length limit, backspace), the chain of range prompts
// and the refusals on the message line.
#include <gtest/gtest.h>
#include <string>
#include "e2e_harness.h"

namespace {

const char *const top_of_a0 = "A0 (10 2 0) []";

TEST(MatrixPrompts, TransposePromptAndSyntaxError) {
  E2eSession s;
  s.type("/mt");
  EXPECT_EQ(s.row_text(0), "transpose [dest_range src_range]  _");
  s.type("E1:E3 A1:C1 ");
  EXPECT_EQ(s.row_text(0), "transpose [dest_range src_range]  E1:E3 A1:C1 _");
  s.type("\n");
  EXPECT_EQ(s.row_text(1), "Input syntax");
  EXPECT_EQ(s.row_text(0), top_of_a0);
}

// ESC or ^G at any matrix prompt leaves it with nothing changed and no message.
TEST(MatrixPrompts, EscapeOrCtrlGCancels) {
  struct Case {
    const char *keys;
  };
  const Case cases[] = {{"/ma\x1b"}, {"/maA1:A1\nB1:B1\n\x1b"}, {"/mtE1:E1 A1:A1\x1b"}, {"/mi\x1b"}};
  for (const Case &c : cases) {
    E2eSession s({"m.plx"}, {{"m.plx", "let A1 = 1\nlet B1 = 2\n"}});
    s.type(c.keys);
    EXPECT_EQ(s.row_text(0), top_of_a0) << c.keys;
    EXPECT_EQ(s.row_text(1), "") << c.keys;
    s.type("/ms");
    s.ctrl('g');  // ^G as well
    EXPECT_EQ(s.row_text(0), top_of_a0) << c.keys;
    EXPECT_EQ(s.row_text(1), "") << c.keys;
    s.type("q");
    EXPECT_EQ(s.wait_exit(), 0) << c.keys;  // nothing changed: no question on quitting
  }
}

TEST(MatrixPrompts, AdditionAsksThreeRanges) {
  E2eSession s;
  s.type("/ma");
  EXPECT_EQ(s.row_text(0), "1st matrix range: _");
  s.type("A1:B2\n");
  EXPECT_EQ(s.row_text(0), "2nd matrix range: _");
  s.type("C1:C2\n");
  EXPECT_EQ(s.row_text(0), "result matrix range: _");
  s.type("E1:F2\n");
  EXPECT_EQ(s.row_text(1), "Size of two matrices don't match, can't be added");
  EXPECT_EQ(s.row_text(0), top_of_a0);
}

TEST(MatrixPrompts, ABadAnswerEndsTheChain) {
  E2eSession s;
  s.type("/ms");
  s.type("A1 B2\n");  // a blank is no separator in a single range
  EXPECT_EQ(s.row_text(1), "Input syntax error");
  EXPECT_EQ(s.row_text(0), top_of_a0);
}

TEST(MatrixPrompts, AnswerLengthIsLimited) {
  E2eSession s;
  s.type("/ma");
  s.type("A1:B2A1:B2A1:B2XX");  // 17 characters; the prompt takes 14
  EXPECT_EQ(s.row_text(0), "1st matrix range: A1:B2A1:B2A1:B_");
  s.type("\x08\x08\x08\x08\x08\x08\x08\x08\x08\x08\x08\x08\x08\x08\x08");  // one more than typed
  EXPECT_EQ(s.row_text(0), "1st matrix range: _");
  s.type("A1:B3\x08" "2\n");
  EXPECT_EQ(s.row_text(0), "2nd matrix range: _");
}

struct RefusalCase {
  const char *name;
  const char *keys;  // from the main menu on
  const char *message;
};

TEST(MatrixPrompts, Refusals) {
  const RefusalCase cases[] = {
      {"transpose_shapes", "/mtE1:E2 A1:C1\n", "Destination matrix range, source matrix range don't match"},
      {"multiply_inner", "/mmA1:C2\nE1:F2\nH1:I2\n", "The size of two matrices doesn't match,cann't multply"},
      {"multiply_result", "/mmA1:C2\nE1:F3\nH1:J2\n", "Size of source and destination matrices don't match"},
      {"invert_syntax", "/miE1:F2 A1:B2 \n", "Input syntax error"},
      {"invert_not_square", "/miE1:G2 A1:C2\n", "Only a square matrix can be inverted"},
      {"invert_too_large", "/miP1:AB13 A1:M13\n", "Matrices larger than 12 x 12 can't be inverted"},
      {"invert_empty_is_singular", "/miE1:F2 A1:B2\n", "Matrix is singular"},
  };
  for (const RefusalCase &c : cases) {
    E2eSession s;
    s.type(c.keys);
    EXPECT_EQ(s.row_text(1), c.message) << c.name;
    EXPECT_EQ(s.row_text(0), top_of_a0) << c.name;
  }
}

TEST(MatrixPrompts, EscapeInTheMatrixMenuReopensTheMainMenu) {
  E2eSession s;
  s.type("/m");
  EXPECT_EQ(s.row_text(1), "Transpose  Addition  Subtraction  Multiplication  Invert");
  s.type("\x1b");
  EXPECT_EQ(s.row_text(1), "Range  Column/Row  Option  File  Graph  Matrix  Quit  Undo  Redo");
  s.type("\x1b");
  EXPECT_EQ(s.row_text(1), "");
}

}  // namespace

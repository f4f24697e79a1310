// Tests of the matrix operations with scripted prompt answers: the range parser,
// transpose, add, subtract, multiply and invert, their refusals and overlaps.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "fake_ui.h"
#include "sheet_fixture.h"
#include "matrix/matrix.h"
#include "formula/expr.h"
#include "sheet/sheet.h"

namespace {

// ---------------------------------------------------------------- parsing

struct ParseCase {
  const char *name;
  const char *text;
  int want;            // 0 parsed, -1 syntax error
  // Corners are expected in the order typed, not sorted, and names the text doesn't give are
  // expected as {0, 0}.
  MatrixPos pos[4];    // expected positions when parsed
};

// Rows keep the number in the name while columns count from 0, so A1 is {1, 0}. Two letters go on
// after Z: AA is 26 and ZZ is 26 * 26 + 25 = 701. Names may be parted by one blank or one colon,
// or by nothing, but a separator must have a name after it.
const ParseCase pair_cases[] = {
    {"two_ranges", "E1:E3 A1:C1", 0, {{1, 4}, {3, 4}, {1, 0}, {1, 2}}},
    {"lower_case_letters", "e3:e1 c1:a1", 0, {{3, 4}, {1, 4}, {1, 2}, {1, 0}}},
    {"two_letter_columns", "AA10:ZZ9999", 0, {{10, 26}, {9999, 701}, {0, 0}, {0, 0}}},
    {"blank_separators", "A1 B2 C3 D4", 0, {{1, 0}, {2, 1}, {3, 2}, {4, 3}}},
    {"names_without_separator", "A1B2", 0, {{1, 0}, {2, 1}, {0, 0}, {0, 0}}},
    {"trailing_blank", "A1:B2 ", -1, {}},
    {"trailing_colon", "A1:", -1, {}},
    {"two_separators", "A1::B2", -1, {}},
    {"blank_then_colon", "A1 :B2", -1, {}},
    {"three_letters", "ABC1", -1, {}},
    {"row past the table's last", "A16777216:B2", -1, {}},
    {"a real for a row", "A1.5:B2", -1, {}},
    {"no_digits", "A:B2", -1, {}},
    {"no_letters", "12:B2", -1, {}},
    {"other_character", "A1;B2", -1, {}},
    {"five_names", "A1 B2 C3 D4 E5", -1, {}},
    {"empty_answer", "", -1, {}},
};

// A single range takes only the colon between its names, and two names at most, where a pair of
// ranges also takes blanks and up to four names.
const ParseCase range_cases[] = {
    {"one_range", "A1:B2", 0, {{1, 0}, {2, 1}}},
    {"one_cell", "C7", 0, {{7, 2}, {0, 0}}},
    {"rows past 16 bits", "A32768:ZZ999999", 0, {{32768, 0}, {999999, 701}}},
    {"the last row", "B16777215", 0, {{MAX_TABLE_ROWS - 1, 1}, {0, 0}}},
    {"blank_is_no_separator", "A1 B2", -1, {}},
    {"three_names", "A1:B2:C3", -1, {}},
    {"trailing_colon", "A1:", -1, {}},
};

TEST(MatrixParse, RangePairs) {
  for (const ParseCase &c : pair_cases) {
    MatrixPos pos[4];
    ASSERT_EQ(parse_range_pair(c.text, pos), c.want) << c.name;
    // The condition on want keeps the loop from running for refused texts, whose positions are not
    // checked.
    for (int i = 0; c.want == 0 && i < 4; i++) {
      EXPECT_EQ(pos[i].row, c.pos[i].row) << c.name << " name " << i;
      EXPECT_EQ(pos[i].col, c.pos[i].col) << c.name << " name " << i;
    }
  }
}

TEST(MatrixParse, SingleRanges) {
  for (const ParseCase &c : range_cases) {
    MatrixPos pos[2];
    ASSERT_EQ(parse_range(c.text, pos), c.want) << c.name;
    for (int i = 0; c.want == 0 && i < 2; i++) {
      EXPECT_EQ(pos[i].row, c.pos[i].row) << c.name;
      EXPECT_EQ(pos[i].col, c.pos[i].col) << c.name;
    }
  }
}

// ---------------------------------------------------------------- operations

struct MatrixTest : ::testing::Test {
  // RefusalsChangeNothing also calls this by hand, to start each of its cases on a fresh sheet.
  void SetUp() override { reset_sheet(); }
  // Runs after each test, so an operation that gives the right numbers but leaves the table
  // inconsistent still fails.
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
  // Replaces answers left from an earlier operation; the new ones are used in the order of the
  // prompts.
  static void answers(std::vector<std::string> a) { fake_ui.prompt_answers.assign(a.begin(), a.end()); }
};

// Cell names as the sheet writes them: "B3" is row 3, column 1.
MatrixPos at(const char *name) {
  MatrixPos p[2];
  // An ASSERT can't be used in a function that returns a value, so a bad name is recorded as a
  // failure and the test goes on with p[0].
  EXPECT_EQ(parse_range(name, p), 0) << name;
  return p[0];
}

// Writes the cell directly, without a prompt or a formula. CELL_VALID must be set with the value,
// or number() reads the cell as NaN.
void put(const char *name, double value) {
  MatrixPos p = at(name);
  Cell *cell = lookup_cell(p.row, p.col);
  cell->value = value;
  cell->flags |= CELL_VALID;
}

// Fills a block row by row from its top-left cell.
void put_block(const char *corner, int rows, int cols, std::vector<double> values) {
  // The values are in row order and must number rows * cols: in a block of 2 rows and 3 columns,
  // the fourth value has index 1 * 3 + 0 and goes to the first cell of the second row.
  MatrixPos p = at(corner);
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) {
      Cell *cell = lookup_cell(p.row + i, p.col + j);
      cell->value = values[i * cols + j];
      cell->flags |= CELL_VALID;
    }
}

// The number of a cell, or NaN when it has none.
double number(const char *name) {
  MatrixPos p = at(name);
  // A name outside the allocated table counts as a cell without a number, and the read does not
  // enlarge the table.
  if (p.row >= table.alloc_rows || p.col >= table.alloc_cols)
    return NAN;
  Cell *cell = cell_peek(p.row, p.col);
  return cell && (cell->flags & CELL_VALID) ? cell->value : NAN;
}

// Tells a cell that exists without a number from one that was never created; number() gives NaN
// for both.
bool exists(const char *name) {
  MatrixPos p = at(name);
  return cell_peek(p.row, p.col) != nullptr;
}

TEST_F(MatrixTest, TransposeRowIntoColumn) {
  put_block("A1", 1, 3, {1, 2, 3});
  // The destination comes first in the answer, then the source.
  answers({"E1:E3 A1:C1"});
  matrix_transpose();
  EXPECT_EQ(fake_ui.prompts, std::vector<std::string>{"transpose [dest_range src_range] "});
  EXPECT_TRUE(fake_ui.messages.empty());
  EXPECT_EQ(number("E1"), 1);
  EXPECT_EQ(number("E2"), 2);
  EXPECT_EQ(number("E3"), 3);
}

TEST_F(MatrixTest, TransposeCornersInAnyOrder) {
  put_block("A1", 2, 3, {1, 2, 3, 4, 5, 6});
  // Both ranges are given by other corners than top-left and bottom-right. The result is still
  // laid out from the top-left: F1 gets A2, which is 4, and E3 gets C1, which is 3.
  answers({"E3:F1 C2:A1"});
  matrix_transpose();
  EXPECT_TRUE(fake_ui.messages.empty());
  EXPECT_EQ(number("E1"), 1);
  EXPECT_EQ(number("F1"), 4);
  EXPECT_EQ(number("E3"), 3);
  EXPECT_EQ(number("F3"), 6);
}

TEST_F(MatrixTest, TransposeLeavesEmptySourcesEmpty) {
  // B1 is left out on purpose: its place in the result, E2, must end up without a number, not with
  // 0.
  put("A1", 1);
  put("C1", 3);
  answers({"E1:E3 A1:C1"});
  matrix_transpose();
  EXPECT_EQ(number("E1"), 1);
  EXPECT_TRUE(exists("E2"));  // looked up and cleared
  EXPECT_TRUE(std::isnan(number("E2")));
  EXPECT_EQ(number("E3"), 3);
}

TEST_F(MatrixTest, TransposeInPlaceReadsTheSourceFirst) {
  put_block("A1", 2, 2, {1, 2, 3, 4});
  // Source and destination are the same cells. If each result were written as soon as it was read,
  // B1 would become 3 first and A2 would then receive that 3 in place of the old 2.
  answers({"A1:B2 A1:B2"});
  matrix_transpose();
  EXPECT_EQ(number("A1"), 1);
  EXPECT_EQ(number("B1"), 3);
  EXPECT_EQ(number("A2"), 2);
  EXPECT_EQ(number("B2"), 4);
}

TEST_F(MatrixTest, AddAndSubtract) {
  put_block("A1", 2, 2, {1, 2, 3, 4});
  put_block("C1", 2, 2, {10, 20, 30, 40});
  answers({"A1:B2", "C1:D2", "E1:F2"});
  matrix_add();
  EXPECT_EQ(fake_ui.prompts,
            (std::vector<std::string>{"1st matrix range:", "2nd matrix range:", "result matrix range:"}));
  EXPECT_TRUE(fake_ui.messages.empty());
  EXPECT_EQ(number("E1"), 11);
  EXPECT_EQ(number("F2"), 44);
  // The operands change places, so the differences show which range is taken from which: 10 - 1 =
  // 9 in E1. The result range still holds the sums, which must be replaced.
  answers({"C1:D2", "A1:B2", "E1:F2"});
  matrix_subtract();
  EXPECT_EQ(number("E1"), 9);
  EXPECT_EQ(number("F1"), 18);
  EXPECT_EQ(number("E2"), 27);
  EXPECT_EQ(number("F2"), 36);
}

TEST_F(MatrixTest, AddWithAnEmptyOperandCell) {
  put_block("A1", 1, 2, {1, 2});
  put("C1", 10);  // D1 stays empty
  answers({"A1:B1", "C1:D1", "E1:F1"});
  matrix_add();
  EXPECT_EQ(number("E1"), 11);
  // An empty operand is not taken as 0: F1 gets no number, rather than 2.
  EXPECT_TRUE(std::isnan(number("F1")));
}

TEST_F(MatrixTest, AddCopiesTheFirstOperandsFormulaMoved) {
  put("A1", 1);
  Cell *a1 = lookup_cell(1, 0);
  a1->expr = new_ref_node(OP_REF, CellRef{0, lookup_cell(1, 25)});  // A1 = Z1
  put("B1", 10);
  answers({"A1:A1", "B1:B1", "C4:C4"});
  matrix_add();
  Cell *result = lookup_cell(4, 2);
  // The value is the sum 1 + 10, while the formula beside it comes from the first operand alone.
  EXPECT_EQ(result->value, 11);
  // These two stop the test on failure, because the lines after them follow the expression's
  // pointers.
  ASSERT_NE(result->expr, nullptr);
  ASSERT_EQ(result->expr->op, OP_REF);
  EXPECT_EQ(result->expr->e.v.cell->row, 4);  // moved by 3 rows and 2 columns
  EXPECT_EQ(result->expr->e.v.cell->col, 27);
}

TEST_F(MatrixTest, AddIntoAnOperand) {
  put_block("A1", 1, 2, {1, 2});
  put_block("A2", 1, 2, {10, 20});
  // The result range is also the second operand, so each old number there has to be read before
  // its sum replaces it.
  answers({"A1:B1", "A2:B2", "A2:B2"});
  matrix_add();
  EXPECT_EQ(number("A2"), 11);
  EXPECT_EQ(number("B2"), 22);
}

struct Refusal {
  const char *name;
  void (*run)();
  std::vector<std::string> answers;
  const char *message;
  // Syntax is checked after each answer, so a bad first range stops at one prompt. Sizes are
  // compared only once all three ranges are in.
  size_t prompts_shown;
};

// Each case is built to meet just one refusal. In the cases over 25 the shapes do agree, 26 x 2
// times 2 x 1 into 26 x 1 for instance, so only the limit can stop them. P to AB is 13 columns,
// one past the limit for inverting.
const Refusal refusals[] = {
    {"transpose_syntax", matrix_transpose, {"E1:E3 A1:C1 "}, "Input syntax", 1},
    {"transpose_shape", matrix_transpose, {"E1:E2 A1:C1"},
     "Destination matrix range, source matrix range don't match", 1},
    {"add_first_syntax", matrix_add, {"A1:"}, "Input syntax error", 1},
    {"add_second_syntax", matrix_add, {"A1:B2", "C1 D2"}, "Input syntax error", 2},
    {"add_sizes", matrix_add, {"A1:B2", "C1:D3", "E1:F2"}, "Size of two matrices don't match, can't be added", 3},
    {"subtract_sizes", matrix_subtract, {"A1:B2", "C1:C2", "E1:F2"},
     "Size of two matrices don't match, can't be subtracted", 3},
    {"add_result_size", matrix_add, {"A1:B2", "C1:D2", "E1:E2"},
     "Size of source and destination matrices don't match", 3},
    {"multiply_inner", matrix_multiply, {"A1:C2", "E1:F2", "H1:I2"},
     "The size of two matrices doesn't match,cann't multply", 3},
    {"multiply_result", matrix_multiply, {"A1:C2", "E1:F3", "H1:J2"},
     "Size of source and destination matrices don't match", 3},
    {"multiply_too_many_rows", matrix_multiply, {"A1:B26", "E1:E2", "H1:H26"},
     "Matrices larger than 25 x 25 can't be multiplied", 3},
    {"multiply_too_many_columns", matrix_multiply, {"A1:Z1", "A3:A28", "H1:H1"},
     "Matrices larger than 25 x 25 can't be multiplied", 3},
    {"invert_syntax", matrix_invert, {"E1:F2 A1:B2 "}, "Input syntax error", 1},
    {"invert_sizes", matrix_invert, {"E1:F3 A1:B2"}, "Size of source and destination matrices don't match", 1},
    {"invert_not_square", matrix_invert, {"E1:G2 A1:C2"}, "Only a square matrix can be inverted", 1},
    {"invert_too_large", matrix_invert, {"P1:AB13 A1:M13"}, "Matrices larger than 12 x 12 can't be inverted", 1},
    {"invert_singular", matrix_invert, {"E1:F2 A1:B2"}, "Matrix is singular", 1},
};

TEST_F(MatrixTest, RefusalsChangeNothing) {
  for (const Refusal &r : refusals) {
    // All cases run inside one test, so the sheet, messages and prompts have to be reset here for
    // each of them.
    SetUp();
    // The determinant is 1 * 4 - 2 * 2 = 0, which the last case needs; the others are refused for
    // their text or their sizes.
    put_block("A1", 2, 2, {1, 2, 2, 4});  // singular
    // Marks cells that the result ranges start at or cover, so that a partial write before the
    // refusal would show.
    for (const char *name : {"E1", "E2", "H1", "P1"})
      put(name, 99);
    answers(r.answers);
    r.run();
    EXPECT_EQ(fake_ui.messages, std::vector<std::string>{r.message}) << r.name;
    EXPECT_EQ(fake_ui.prompts.size(), r.prompts_shown) << r.name;
    for (const char *name : {"E1", "E2", "H1", "P1"})
      EXPECT_EQ(number(name), 99) << r.name << " " << name;
    // Overwritten result cells go to the pull buffer, so an empty one shows that no result was
    // begun.
    EXPECT_EQ(pull_buffer_newest(), nullptr) << r.name;
  }
}

TEST_F(MatrixTest, MultiplyDotProducts) {
  put_block("A1", 2, 3, {1, 2, 3, 4, 5, 6});
  put_block("E1", 3, 2, {7, 8, 9, 10, 11, 12});
  answers({"A1:C2", "E1:F3", "H1:I2"});
  matrix_multiply();
  EXPECT_TRUE(fake_ui.messages.empty());
  // The products are written out to show which row meets which column: H1 is the first row of
  // A1:C2 with the first column of E1:F3, 7 + 18 + 33 = 58.
  EXPECT_EQ(number("H1"), 1 * 7 + 2 * 9 + 3 * 11);
  EXPECT_EQ(number("I1"), 1 * 8 + 2 * 10 + 3 * 12);
  EXPECT_EQ(number("H2"), 4 * 7 + 5 * 9 + 6 * 11);
  EXPECT_EQ(number("I2"), 4 * 8 + 5 * 10 + 6 * 12);
}

TEST_F(MatrixTest, MultiplyKeepsPositionsOfMissingNumbers) {
  put_block("A1", 1, 2, {0, 2});
  // put_block marked the cell valid, so the flag is taken off again to make its number missing.
  lookup_cell(1, 0)->flags &= ~CELL_VALID;  // A1 holds no number
  put_block("E1", 2, 1, {5, 7});
  answers({"A1:B1", "E1:E2", "H1:H1"});
  matrix_multiply();
  // The missing A1 adds nothing but keeps its place, so B1 still meets E2. If the gap were closed
  // up, 2 would meet 5 and give 10.
  EXPECT_EQ(number("H1"), 2 * 7);
}

TEST_F(MatrixTest, InvertTwoByTwo) {
  put_block("A1", 2, 2, {4, 7, 2, 6});
  answers({"D1:E2 A1:B2"});
  matrix_invert();
  EXPECT_EQ(fake_ui.prompts, std::vector<std::string>{"invert [dest_range src_range] "});
  EXPECT_TRUE(fake_ui.messages.empty());
  // The determinant is 4 * 6 - 7 * 2 = 10, so the inverse is {6, -7, -2, 4} divided by 10. These
  // fractions have no exact binary form, hence the comparison with a small tolerance.
  EXPECT_DOUBLE_EQ(number("D1"), 0.6);
  EXPECT_DOUBLE_EQ(number("E1"), -0.7);
  EXPECT_DOUBLE_EQ(number("D2"), -0.2);
  EXPECT_DOUBLE_EQ(number("E2"), 0.4);
}

// Dividing a zero of the identity by a negative pivot makes -0, which must not
// show or save as "-0".
TEST_F(MatrixTest, InvertGivesNoNegativeZero) {
  put_block("A1", 2, 2, {2, 0, 0, -1});
  answers({"D1:E2 A1:B2"});
  matrix_invert();
  const char *names[] = {"D1", "E1", "D2", "E2"};
  double want[] = {0.5, 0, 0, -1};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(want[i], number(names[i])) << names[i];
    if (want[i] == 0) {
      // The comparison above takes -0 and 0 as equal, so the sign needs a check of its own.
      EXPECT_FALSE(std::signbit(number(names[i]))) << names[i];
    }
  }
}

TEST_F(MatrixTest, InvertOneCell) {
  put("A1", 4);
  answers({"B1:B1 A1:A1"});
  matrix_invert();
  // 0.25 is exact in binary, so plain equality will do here.
  EXPECT_EQ(number("B1"), 0.25);
}

TEST_F(MatrixTest, InvertExchangesRowsAtAZeroPivot) {
  // The first pivot is 0 although the matrix can be inverted, so it must not be reported as
  // singular. Exchanging the first two rows is its own inverse, and only the 2 changes, to 0.5.
  put_block("A1", 3, 3, {0, 1, 0, 1, 0, 0, 0, 0, 2});
  answers({"E1:G3 A1:C3"});
  matrix_invert();
  EXPECT_TRUE(fake_ui.messages.empty());
  std::vector<double> want = {0, 1, 0, 1, 0, 0, 0, 0, 0.5};
  const char *names[] = {"E1", "F1", "G1", "E2", "F2", "G2", "E3", "F3", "G3"};
  for (int k = 0; k < 9; k++)
    EXPECT_EQ(number(names[k]), want[k]) << names[k];
}

TEST_F(MatrixTest, InvertInPlace) {
  put_block("A1", 2, 2, {4, 7, 2, 6});
  // The result overwrites the matrix being inverted, so the old numbers must be read before the
  // first write: B2 becomes 4 / 10, from the A1 that is itself replaced by 0.6.
  answers({"A1:B2 A1:B2"});
  matrix_invert();
  EXPECT_DOUBLE_EQ(number("A1"), 0.6);
  EXPECT_DOUBLE_EQ(number("B2"), 0.4);
}

TEST_F(MatrixTest, ResultsGoThroughThePullBuffer) {
  put_block("A1", 1, 1, {4});
  put("B1", 123);
  answers({"B1:B1 A1:A1"});
  matrix_invert();
  ASSERT_NE(pull_buffer_newest(), nullptr);
  // The buffer holds what B1 had before the result, 123, and not the new 0.25.
  EXPECT_EQ(pull_buffer_newest()->value, 123);
}

TEST_F(MatrixTest, LockedResultCellsStay) {
  put_block("A1", 1, 2, {1, 2});
  put("E1", 50);
  lookup_cell(1, 4)->flags |= CELL_LOCKED;
  answers({"E1:E2 A1:B1"});
  matrix_transpose();
  // A lock holds back only its own cell: E1 keeps 50 instead of taking 1, and the transpose still
  // goes on to fill E2.
  EXPECT_EQ(number("E1"), 50);
  EXPECT_EQ(number("E2"), 2);
}

}  // namespace

// Cells in error across a save: a constant formula whose evaluation failed is
// saved as a constant that fails the same way, so the reloaded sheet shows the
// same ERROR or INVALID with the same value; checked on the faults' own lines and
// on random sheets.
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <string>
#include <vector>
#include "database_text.h"
#include "fake_ui.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

struct SavedErrorsTest : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
};

// What a reader of the sheet sees of one cell (a slot without a cell as an empty
// cell: a reference creates one, and a reload creates it only where a formula reads it).
struct CellState {
  bool valid;
  int error;
  double value;
  std::string label;
  bool operator==(const CellState &o) const {
    return valid == o.valid && error == o.error &&
           (value == o.value || (value != value && o.value != o.value)) && label == o.label;
  }
};

std::ostream &operator<<(std::ostream &out, const CellState &s) {
  return out << (s.valid ? "valid " : "") << "error " << s.error
             << " value " << s.value << " label \"" << s.label << "\"";
}

std::vector<CellState> sheet_states(int rows, int cols) {
  std::vector<CellState> states;
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) {
      const Cell *cell = cell_peek(r, c);
      if (!cell) {
        states.push_back({false, 0, 0, ""});
        continue;
      }
      states.push_back({(cell->flags & CELL_VALID) != 0, cell->error, cell->value,
                        cell->label ? cell->label : ""});
    }
  return states;
}

void save_and_reload() {
  std::string text = database_text();
  reload(text);
  recalc();
}

struct Failing {
  const char *line;
  int error;
  double value;
};

TEST_F(SavedErrorsTest, FailedConstantsStayInError) {
  const Failing cases[] = {
      {"let A0 = 1/0", EVAL_ERROR, 0},
      {"let A1 = 1/0+@max(1,2)", EVAL_ERROR, 2},
      {"let A2 = @dts(2,30,2024)", EVAL_ERROR, 0},
      {"let A3 = @sqrt(-1)", EVAL_ERROR, NAN},
      {"let A4 = @max(1/0,2)", EVAL_ERROR, 2},
      {"let A5 = 1e308*10", EVAL_ERROR, INFINITY},
      {"let A6 = A0+1", EVAL_INVALID, 1},
      {"let A7 = 2+3", EVAL_OK, 5},
  };
  for (const Failing &c : cases)
    type_line(c.line);
  recalc();
  for (int pass = 0; pass < 2; pass++) {
    for (int i = 0; i < int(std::size(cases)); i++) {
      const Cell *cell = cell_peek(i, 0);
      ASSERT_NE(cell, nullptr) << cases[i].line;
      EXPECT_EQ(cell->error, cases[i].error) << cases[i].line << (pass ? " after a reload" : "");
      EXPECT_EQ(std::isnan(cell->value), std::isnan(cases[i].value)) << cases[i].line;
      if (!std::isnan(cases[i].value)) {
        EXPECT_EQ(cell->value, cases[i].value) << cases[i].line << (pass ? " after a reload" : "");
      }
    }
    save_and_reload();
  }
  std::string text = database_text();
  const char *lines[] = {"let A0 = 0/0\n", "let A1 = 2+0/0\n", "let A3 = (1e999-1e999)\n",
                         "let A5 = 1e999\n", "let A6 = A0+1\n", "let A7 = 5\n"};
  for (const char *line : lines)
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

// A formula made a value keeps its error across a save: ERROR as it was, INVALID
// (which came from the cell it read) as ERROR.
TEST_F(SavedErrorsTest, FormulasMadeValuesKeepTheirError) {
  type_line("let A0 = @min(1/0,-2.5,-1)");
  type_line("let B0 = A0*2");
  recalc();
  type_line("value A0:B0");
  ASSERT_EQ(cell_peek(0, 1)->error, EVAL_INVALID);
  save_and_reload();
  EXPECT_EQ(cell_peek(0, 0)->error, EVAL_ERROR);
  EXPECT_EQ(cell_peek(0, 0)->value, -2.5);
  EXPECT_EQ(cell_peek(0, 1)->error, EVAL_ERROR);
  EXPECT_EQ(cell_peek(0, 1)->value, -5);
}

// A text constant that failed keeps its formula, which a save writes.
TEST_F(SavedErrorsTest, FailedTextConstantsStayInError) {
  type_line("label A0 = @fmt(\"%5.1f\",@sqrt(-1))");
  type_line("leftstring A1 = @fmt(\"%g\",1e308*10)");
  type_line("label A2 = @fmt(\"%.1f\",2)");
  recalc();
  for (int pass = 0; pass < 2; pass++) {
    for (int row = 0; row < 3; row++)
      ASSERT_NE(cell_peek(row, 0), nullptr) << row << " after " << pass << " reloads";
    EXPECT_EQ(cell_peek(0, 0)->error, EVAL_ERROR) << pass;
    EXPECT_EQ(cell_peek(1, 0)->error, EVAL_ERROR) << pass;
    EXPECT_EQ(cell_peek(2, 0)->error, EVAL_OK) << pass;
    EXPECT_STREQ(cell_peek(2, 0)->label, "2.0") << pass;
    save_and_reload();
  }
  EXPECT_NE(database_text().find("label A2 = \"2.0\"\n"), std::string::npos) << database_text();
}

// The edit line of such a cell, entered again, keeps the cell as it is.
TEST_F(SavedErrorsTest, TheEditLineOfAFailedConstantKeepsTheError) {
  type_line("let B2 = 1/0+@max(1,2)");
  edit_line_let(2, 1);
  EXPECT_STREQ(line_buf, "let B2 = 2+0/0");
  type_line(line_buf);
  EXPECT_EQ(cell_peek(2, 1)->error, EVAL_ERROR);
  EXPECT_EQ(cell_peek(2, 1)->value, 2);
}

// Random sheets of constants (sound and failing), formulas over other cells and
// labels: every cell's value, error state and label are the same after a save and
// a reload, and after a second one.
TEST_F(SavedErrorsTest, RandomSheetsKeepEveryValueAndError) {
  static const char *const numbers[] = {
      "1/0", "0/0", "1/0+@max(1,2)", "@max(1/0,2)", "@dts(2,30,2024)", "@dts(12,25,1995)",
      "@sqrt(-1)", "@ln(0)", "@ln(-1)", "1e308*10", "-1e308*10", "@acos(2)", "2^0.5",
      "@pow(-8,1/3)", "@fabs(-3)", "@round(2.5,0)", "1.5", "@pmt(1000,0,12)", "@pv(100,0.01,12)",
      "@hypot(3,4)", "7%0", "@tts(25,0,0)", "@if(1/0,1,2)", "12"};
  static const char *const strings[] = {"\"x\"", "@substr(\"abc\",2,3)", "@upper(\"a\")#\"b\"",
                                        "@fmt(\"%.2f\",1/3)", "@coltoa(3)"};
  const int rows = 8, cols = 5;
  std::mt19937 rng(27);
  for (int sheet = 0; sheet < 150; sheet++) {
    reset_sheet();
    for (int n = 0; n < 25; n++) {
      // References read rows above only: no cycle, whose values would depend on
      // the order the lines were typed in.
      int r = 1 + int(rng() % (rows - 1)), c = int(rng() % cols);
      std::string cell = std::string(1, char('A' + c)) + std::to_string(r);
      std::string ref = std::string(1, char('A' + rng() % cols)) + std::to_string(rng() % r);
      std::string line;
      // The labels first: a label given to a cell whose number failed clears the
      // error and keeps the value (an infinity without an error, which no line
      // can make).
      static const int kinds[] = {0, 1, 2, 4};
      switch (n < 5 ? 3 : kinds[rng() % 4]) {
      case 0: case 1: line = "let " + cell + " = " + numbers[rng() % std::size(numbers)]; break;
      case 2: line = "let " + cell + " = " + ref + "+" + numbers[rng() % std::size(numbers)]; break;
      case 3: line = "leftstring " + cell + " = " + strings[rng() % std::size(strings)]; break;
      case 4: line = "let " + cell + " = @sum(A0:E" + std::to_string(r - 1) + ")"; break;
      }
      type_line(line);
    }
    recalc();
    bool values = sheet % 3 == 0;
    if (values)
      type_line("value A0:E" + std::to_string(rows - 1));
    std::vector<CellState> before = sheet_states(rows, cols);
    if (values)
      for (CellState &s : before)
        s.error = s.error ? EVAL_ERROR : EVAL_OK;
    std::string text = database_text();
    for (int round = 1; round <= 2; round++) {
      save_and_reload();
      std::vector<CellState> after = sheet_states(rows, cols);
      for (size_t i = 0; i < before.size(); i++)
        ASSERT_EQ(after[i], before[i]) << "cell " << char('A' + i % cols) << i / cols << ", round "
                                       << round << ", sheet " << sheet << ":\n" << text;
    }
  }
}

}  // namespace

// References printed as range names keep their meaning through a save and a load:
// the issue's own sheet, and random sheets whose names and references carry every
// mix of "$" flags, where every formula copied to an offset reads the same before
// the save and after the load.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include "database_text.h"
#include "fake_ui.h"
#include "files/files.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

struct SavedNamesTest : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
};

std::string formula_at(int row, int col) {
  line_pos = 0;
  line_buf[0] = '\0';
  formula_text_of_cell(row, col);
  return line_buf;
}

std::string cell_text(int row, int col) {
  char text[16];
  snprintf(text, sizeof text, "%s%d", column_name(col), row);
  return text;
}

// The text of the formula at (row, col) once copied to (to_row, to_col); the copy
// is erased again so that it is not saved with the sheet.
std::string copied_text(int row, int col, int to_row, int to_col) {
  std::string to = cell_text(to_row, to_col), from = cell_text(row, col);
  type_line("copy " + to + ":" + to + " " + from + ":" + from);
  std::string text = formula_at(to_row, to_col);
  type_line("erase " + to + ":" + to);
  return text;
}

TEST_F(SavedNamesTest, CopiesOfTheIssuesSheetAgreeAfterALoad) {
  struct { const char *name, *define, *formula, *copy; } cases[] = {
      {"absolute reference, relative name", "define \"nxx\" B3", "let C0 = $B$3*2", "$B$3*2"},
      {"fixed row, relative name", "define \"nxx\" B8", "let C0 = B$8*2", "C$8*2"},
      {"relative reference, absolute name", "define \"nxx\" $B$3", "let C0 = B3*2", "C4*2"},
      {"same flags print the name", "define \"nxx\" $B$3", "let C0 = $B$3*2", "nxx*2"},
      {"one-row range name of mixed flags", "define \"nxx\" A$5:B5", "let C0 = @sum(A5:B$5)", "@sum(B6:C$5)"},
      {"one-column range name of mixed flags", "define \"nxx\" $A1:A4", "let C0 = @sum(A1:$A4)", "@sum(B2:$A5)"},
      {"range of other flags", "define \"nxx\" B3:C4", "let C0 = @sum($B$3:C4)", "@sum($B$3:D5)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    reset_sheet();
    type_line(c.define);
    type_line(c.formula);
    std::string before = copied_text(0, 2, 1, 3);
    EXPECT_EQ(before, c.copy);
    reload(database_text());
    EXPECT_EQ(copied_text(0, 2, 1, 3), before);
  }
}

// Random sheets: names for single cells and ranges with random flags (some sharing
// cells with each other), and formulas whose references favour the named cells,
// each with its own random flags.
struct SheetMaker {
  std::mt19937 rng;
  struct Corner { int row, col; };
  std::vector<std::pair<Corner, Corner>> named;

  int pick(int n) { return int(rng() % unsigned(n)); }
  Corner corner() { return {pick(8), pick(6)}; }
  std::string ref(Corner c) {
    int flags = pick(4);
    return std::string(flags & FIXED_COL ? "$" : "") + column_name(c.col) +
           (flags & FIXED_ROW ? "$" : "") + std::to_string(c.row);
  }
  // A named cell or corner pair half of the time, else any cell.
  std::pair<Corner, Corner> target() {
    if (!named.empty() && pick(2))
      return named[size_t(pick(int(named.size())))];
    Corner a = corner(), b = corner();
    return {a, pick(2) ? a : b};
  }

  void define_names(int n) {
    for (int i = 0; i < n; i++) {
      Corner a = corner(), b = pick(2) ? a : corner();
      if (!named.empty() && pick(3) == 0)  // a second name for named corners
        std::tie(a, b) = named[size_t(pick(int(named.size())))];
      if (a.row > b.row) std::swap(a.row, b.row);
      if (a.col > b.col) std::swap(a.col, b.col);
      named.push_back({a, b});
      std::string text = "define \"nm" + std::string(1, char('a' + i)) + "x\" " + ref(a);
      if (!(a.row == b.row && a.col == b.col) || pick(2))
        text += ":" + ref(b);
      type_line(text);
    }
  }

  std::string term() {
    auto [a, b] = target();
    if (a.row == b.row && a.col == b.col && pick(2))
      return ref(a);
    return "@sum(" + ref(a) + ":" + ref(b) + ")";
  }
  std::string formula() {
    std::string text = term();
    for (int i = pick(4); i > 0; i--)
      text += "+" + term();
    return text;
  }
};

TEST_F(SavedNamesTest, RandomSheetsCopyAlikeBeforeAndAfterALoad) {
  for (int sheet = 0; sheet < 200; sheet++) {
    SCOPED_TRACE("sheet " + std::to_string(sheet));
    reset_sheet();
    SheetMaker maker{std::mt19937(unsigned(20261225 + sheet)), {}};
    maker.define_names(2 + sheet % 6);
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < 12; i++) {
      int row = 10 + maker.pick(10), col = maker.pick(8);
      type_line("let " + cell_text(row, col) + " = " + maker.formula());
      cells.push_back({row, col});
    }
    ASSERT_EQ(fake_ui_last_message(), "");
    // Every formula copied by (+20, +2) and to column A 33 rows down, below the
    // formulas: the copy moves exactly the references that are not fixed.
    std::vector<std::string> before;
    for (auto [row, col] : cells) {
      before.push_back(copied_text(row, col, row + 20, col + 2));
      before.push_back(copied_text(row, col, row + 33, 0));
    }
    reload(database_text());
    size_t i = 0;
    for (auto [row, col] : cells) {
      EXPECT_EQ(copied_text(row, col, row + 20, col + 2), before[i++]) << formula_at(row, col);
      EXPECT_EQ(copied_text(row, col, row + 33, 0), before[i++]) << formula_at(row, col);
    }
    if (HasFailure())
      break;
  }
}

}  // namespace

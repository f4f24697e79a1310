// Rows past 16 bits and near the table's last row: references, ranges, names,
// copies, hidden rows, row inserts and deletes, the pull buffer and undo keep
// their rows exactly, as database text shows them, on both sides of row 32768 and
// at the end of the table.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "database_text.h"
#include "fake_ui.h"
#include "formula/formula.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

// text with every "{k}" replaced by the row base + k.
std::string rows_from(const std::string &text, int base) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    size_t close = text.find('}', i);
    if (text[i] != '{' || close == std::string::npos) {
      out += text[i];
      continue;
    }
    out += std::to_string(base + std::stoi(text.substr(i + 1, close - i - 1)));
    i = close;
  }
  return out;
}

// The sheet's lines past the file's two comment lines and the blank after them,
// without the cursor's goto line.
std::string sheet_lines() {
  std::string text = database_text(), out;
  size_t start = text.find("\n\n");
  for (size_t i = start == std::string::npos ? 0 : start + 2, end; i < text.size(); i = end + 1) {
    end = text.find('\n', i);
    if (end == std::string::npos)
      end = text.size();
    if (text.compare(i, 5, "goto ") != 0)
      out += text.substr(i, end - i) + "\n";
  }
  return out;
}

const char *const LINES[] = {
    "let A{0} = 1",
    "let A{1} = A{0}+1",
    "let B{2} = @sum(A{0}:A{1})*$A${1}",
    "define \"top\" A{0}:B{2}",
    "let C{0} = @count(top)",
    "copy C{1}:C{2} B{2}",
    "hide {2}",
};

const char *const SAVED =
    "hide {2}\n"
    "define \"top\" A{0}:B{2}\n"
    "let A{0} = 1\n"
    "let C{0} = @count(top)\n"
    "let A{1} = A{0}+1\n"
    "let C{1} = @sum(B{-1}:B{0})*$A${1}\n"
    "let B{2} = @sum(A{0}:A{1})*$A${1}\n"
    "let C{2} = @sum(B{0}:B{1})*$A${1}\n";

// The same after one row opened at {1}: rows from there move down by one.
const char *const OPENED =
    "hide {3}\n"
    "define \"top\" A{0}:B{3}\n"
    "let A{0} = 1\n"
    "let C{0} = @count(top)\n"
    "let A{2} = A{0}+1\n"
    "let C{2} = @sum(B{-1}:B{0})*$A${2}\n"
    "let B{3} = @sum(A{0}:A{2})*$A${2}\n"
    "let C{3} = @sum(B{0}:B{2})*$A${2}\n";

// The same after B{2}'s row was deleted and pulled back.
const char *const PULLED =
    "define \"top\" A{0}:B{3}\n"
    "let A{0} = 1\n"
    "let C{0} = @count(top)\n"
    "let A{1} = A{0}+1\n"
    "let C{1} = @sum(B{-1}:B{0})*$A${1}\n"
    "let B{2} = @sum(A{0}:A{1})*$A${1}\n"
    "let C{2} = @sum(B{0}:B{1})*$A${1}\n";

struct TallRows : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override {
    EXPECT_EQ(check_table_invariants(), "");
    reset_sheet();
  }
  static void type_all(int base) {
    for (const char *line : LINES)
      type_line(rows_from(line, base));
  }
};

// Row 9 first: what holds there holds at every other base.
const int BASES[] = {9, 32765, 32767, 65534, 999998, MAX_TABLE_ROWS - 9};

TEST_F(TallRows, StatementsKeepTheirRowsInTheSavedText) {
  for (int base : BASES) {
    reset_sheet();
    type_all(base);
    EXPECT_TRUE(fake_ui.messages.empty()) << base << ": " << fake_ui_last_message();
    std::string saved = sheet_lines();
    EXPECT_EQ(saved, rows_from(SAVED, base)) << base;
    recalc();
    EXPECT_EQ(cell_peek(base + 2, 1)->value, 3.0 * 2.0) << base;
    EXPECT_EQ(cell_peek(base + 2, 2)->value, 0.0) << base << ": B{-1}:B{0} holds nothing";
    reload(database_text());
    EXPECT_EQ(sheet_lines(), saved) << base << ": the saved text loads back the same";
  }
}

TEST_F(TallRows, OpeningAndClosingRowsMovesEveryReference) {
  for (int base : BASES) {
    reset_sheet();
    type_all(base);
    std::string saved = sheet_lines();
    cursor_row = base + 1;
    insert_rows(1);
    EXPECT_EQ(sheet_lines(), rows_from(OPENED, base)) << base;
    delete_rows(1);
    EXPECT_EQ(sheet_lines(), saved) << base << ": deleting the opened row puts it back";
    cursor_row = base + 2;
    delete_rows(1);  // B{2}'s row goes to the pull buffer and comes back
    pull_rows();
    // The row comes back without its hidden flag, and the name's corner, which
    // went with it, was bound again to the cell that took its place, as at row 9.
    EXPECT_EQ(sheet_lines(), rows_from(PULLED, base)) << base << ": the pulled row";
    EXPECT_TRUE(fake_ui.messages.empty()) << base << ": " << fake_ui_last_message();
  }
}

TEST_F(TallRows, UndoAndRedoGiveBackEveryStep) {
  for (int base : BASES) {
    reset_sheet();
    undo_enable(1);
    std::string empty = sheet_lines();
    type_all(base);
    std::string saved = sheet_lines();
    cursor_row = base + 1;
    undo_begin_step(nullptr);
    insert_rows(2);
    undo_end_step();
    std::string opened = sheet_lines();
    int steps = int(sizeof LINES / sizeof LINES[0]) + 1;
    undo_key(1);
    EXPECT_EQ(sheet_lines(), saved) << base;
    undo_key(steps - 1);
    EXPECT_EQ(sheet_lines(), empty) << base;
    redo_key(steps);
    EXPECT_EQ(sheet_lines(), opened) << base;
    undo_enable(0);
  }
}

// The statements that take a row number alone read long ones too.
TEST_F(TallRows, RowNumbersAloneReadLongRows) {
  type_line("hide 999999");
  EXPECT_EQ(table.row_is_hidden[999999], 1);
  type_line("show 999998:1000000");
  EXPECT_EQ(table.row_is_hidden[999999], 0);
  type_line("set rowlimit = 40000");
  EXPECT_EQ(rowlimit, 40000);
  type_line("goto A999999");
  EXPECT_EQ(cursor_row, 999999);
  EXPECT_TRUE(fake_ui.messages.empty()) << fake_ui_last_message();
}

// At the last row nothing can be opened below the used rows, and a copy or a
// reference past it is refused with the sheet as it was.
TEST_F(TallRows, PastTheLastRowNothingChanges) {
  type_line("let A16777215 = 5");
  type_line("let A0 = A16777215*2");
  std::string before = sheet_lines();
  struct { const char *name; const char *line; } cases[] = {
      {"a cell past the last row", "let A16777216 = 1"},
      {"a range past it", "let B0 = @sum(A0:A16777216)"},
      {"a copy to it", "copy A16777215:A16777216 A0:A1"},
      {"a name", "define \"far\" A99999999999"},
      {"a hidden row", "hide 16777216"},
  };
  for (const auto &c : cases) {
    fake_ui_reset();
    type_line(c.line);
    EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"The table can't be any longer"}) << c.name;
    EXPECT_EQ(sheet_lines(), before) << c.name;
  }
  fake_ui_reset();
  cursor_row = 3;
  insert_rows(1);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"The table can't be any longer"});
  EXPECT_EQ(sheet_lines(), before);
}

}  // namespace

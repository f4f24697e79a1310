// Entering and editing cells in the real window: numbers, labels and formulas
// typed into pre-filled lines, the edit keys e and E, numeric entries submitted by
// the arrow keys, + and -, the mark and copy, erase, the texts ^A ^V ^W insert,
// RETURN's cursor move, locked cells, and the matrix operations on real values.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "e2e_harness.h"

namespace {

// A sheet row as the window shows it: the row number in 4 columns, then each
// field right-aligned in the default width 10, trailing blanks cut.
std::string sheet_row(int row, std::vector<std::string> fields) {
  char number[8];
  snprintf(number, sizeof number, "%-4d", row);
  std::string text = number;
  for (const std::string &f : fields)
    text += std::string(10 - f.size(), ' ') + f;
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A sheet file: a few numbers and a formula.
const std::pair<std::string, std::string> small_sheet = {
    "small.plx",
    "let A0 = 4\n"
    "let B0 = 7\n"
    "let A1 = 2\n"
    "let B1 = 6\n"
    "let C0 = A0+B0\n"
    "label A3 = \"total\"\n",
};

TEST(CellEntry, NumberLabelAndFormula) {
  E2eSession s;
  s.type("=12\n");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) [12]");
  EXPECT_EQ(s.row_text(4), sheet_row(0, {"12.00"}));
  s.type("j\"hello\n");  // label: centred
  EXPECT_EQ(s.row_text(0), "A1 (10 2 0) |\"hello\"");
  s.type("j=A0*2+1\n");
  EXPECT_EQ(s.row_text(0), "A2 (10 2 0) [A0*2+1]");
  EXPECT_EQ(s.row_text(6), sheet_row(2, {"25.00"}));
}

TEST(CellEntry, LeftLabel) {
  E2eSession s;
  s.type("<left\n");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) <\"left\"");
  EXPECT_EQ(s.row_text(4), "0   left");
}

TEST(CellEntry, EditKeysRebuildTheCellsLine) {
  E2eSession s({"small.plx"}, {small_sheet});
  s.type("ll");
  s.type("e");
  EXPECT_EQ(s.row_text(0), "e> let C0 = A0+B0_");
  s.type("$xx");  // edit mode: drop "B0"
  EXPECT_EQ(s.row_text(0), "e> let C0 = A0+_");
  s.type("a10\n");
  EXPECT_EQ(s.row_text(0), "C0 (10 2 0) [A0+10]");
  s.type("0");  // column A
  s.type("3jE");
  EXPECT_EQ(s.row_text(0), "e> label A3 = \"total\"_");
}

TEST(CellEntry, EditModeHistoryInTheWindow) {
  E2eSession s;
  s.type("=1\n");
  s.type("j=2\n");
  s.type("\n\x1bk");  // an empty line, edit mode, the newest history line
  EXPECT_EQ(s.row_text(0), "e> let A1 = 2_");
  s.type("k");
  EXPECT_EQ(s.row_text(0), "e> let A0 = 1_");
  s.type("/A1\n");
  EXPECT_EQ(s.row_text(0), "/> let A1 = 2_");
}

TEST(CellEntry, NumericEntryIsSubmittedByTheArrowKeys) {
  E2eSession s({"-n"});
  s.type("12");
  EXPECT_EQ(s.row_text(0), "i> let A0 = 12_");
  s.key("Down");
  EXPECT_EQ(s.row_text(0), "A1 (10 2 0) []");
  EXPECT_EQ(s.row_text(4), sheet_row(0, {"12.00"}));
  s.type("7");
  s.key("Right");
  EXPECT_EQ(s.row_text(0), "B1 (10 2 0) []");
  EXPECT_EQ(s.row_text(5), sheet_row(1, {"7.00"}));
}

TEST(CellEntry, AnAbandonedNumericEntryIsNotReopened) {
  E2eSession s({"-n"});
  s.type("5");
  s.ctrl('g');
  s.key("Down");
  EXPECT_EQ(s.row_text(0), "A1 (10 2 0) []");
  EXPECT_EQ(s.row_text(4), "0");
}

// ^G abandons the line even while an edit command waits for the key it reads.
TEST(CellEntry, CtrlGAbandonsWhileACommandWaitsForItsKey) {
  for (const char *command : {"r", "f", "d", "c"}) {
    E2eSession s;
    s.type("=12");
    s.key("Escape");
    s.type(command);
    s.ctrl('g');
    EXPECT_EQ(s.row_text(0), "A0 (10 2 0) []") << command;
    s.type("=7\n");
    EXPECT_EQ(s.row_text(0), "A0 (10 2 0) [7]") << command;
  }
}

TEST(CellEntry, IncrementAndDecrement) {
  E2eSession s({"small.plx"}, {small_sheet});
  s.type("+");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) [5]");
  s.type("3-");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) [2]");
  s.type("ll2+");  // C0 holds a formula
  // the message ends in the newline of its text, drawn as the font's glyph for it
  EXPECT_EQ(s.row_text(1).substr(0, 35), "Can't increment/decrement a formula");
  s.type("h");  // the count typed before the refused + still counts
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) [2]");
}

TEST(CellEntry, MarkAndCopyMoveReferences) {
  E2eSession s({"small.plx"}, {small_sheet});
  s.type("llm");  // C0 = A0+B0
  s.type("j2c");  // copies into C1 and D1
  EXPECT_EQ(s.row_text(0), "C1 (10 2 0) [A1+B1]");
  s.type("l");
  EXPECT_EQ(s.row_text(0), "D1 (10 2 0) [B1+C1]");
}

TEST(CellEntry, CopyWithoutAMarkCopiesA0) {
  E2eSession s({"small.plx"}, {small_sheet});
  s.type("3jc");
  EXPECT_EQ(s.row_text(0), "A3 (10 2 0) [4]");
}

TEST(CellEntry, EraseAndTheLockedCellMessage) {
  E2eSession s({"small.plx"},
               {{"small.plx", "let A0 = 4\nlet B0 = 7\nlet C0 = 1\nlock B0\n"}});
  s.type("3x");
  EXPECT_EQ(s.row_text(1), "Cell B0 is locked");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) []");
  s.type("l");
  EXPECT_EQ(s.row_text(0), "B0 (10 2 0) [7] locked");
  s.type("l");
  EXPECT_EQ(s.row_text(0), "C0 (10 2 0) []");
  s.type("h=");
  EXPECT_EQ(s.row_text(1), "Cell B0 is locked");
  EXPECT_EQ(s.row_text(0), "B0 (10 2 0) [7] locked");
}

TEST(CellEntry, TextsInsertedIntoTheLine) {
  E2eSession s({"small.plx"}, {small_sheet});
  s.type("j=");
  s.ctrl('a');  // the cursor cell's value with its column's precision
  EXPECT_EQ(s.row_text(0), "i> let A1 = 2.00_");
  s.ctrl('g');
  s.type("=");
  s.key("Up");
  s.key("Right");
  s.key("Right");
  s.ctrl('w');
  EXPECT_EQ(s.row_text(0), "i> let A1 = A0+B0_");
  s.ctrl('v');
  EXPECT_EQ(s.row_text(0), "i> let A1 = A0+B0C0_");
}

TEST(CellEntry, ReturnActionMovesTheCursor) {
  E2eSession s;
  s.ctrl('t');
  s.type("r");  // down after a new line
  s.type("=1\n");
  EXPECT_EQ(s.row_text(0), "A1 (10 2 0) []");
  s.ctrl('t');
  s.type("r");  // right
  s.type("=2\n");
  EXPECT_EQ(s.row_text(0), "B1 (10 2 0) []");
  s.type("\n");  // RETURN on the sheet opens a line, and moves too
  EXPECT_EQ(s.row_text(0), "i> _");
  s.ctrl('g');
  EXPECT_EQ(s.row_text(0), "C1 (10 2 0) []");
}

TEST(CellEntry, ReturnActionLimits) {
  E2eSession s;
  s.type("jj");
  s.ctrl('t');
  s.type("z");  // row limit 2, column limit 0
  s.ctrl('t');
  s.type("r");  // down
  s.type("=1\n");
  EXPECT_EQ(s.row_text(0), "B0 (10 2 0) []");  // at the row limit: next column, row 0
}

TEST(CellEntry, MatrixOperationsOnValues) {
  E2eSession s({"small.plx"}, {small_sheet});
  s.type("/miE0:F1 A0:B1\n");  // the inverse of 4 7 / 2 6
  EXPECT_EQ(s.row_text(1), "");
  EXPECT_EQ(s.row_text(4), sheet_row(0, {"4.00", "7.00", "11.00", "", "0.60", "-0.70"}));
  EXPECT_EQ(s.row_text(5), sheet_row(1, {"2.00", "6.00", "", "", "-0.20", "0.40"}));
  s.type("/mtA6:B6 A0:A1\n");  // column A0:A1 into row 6
  EXPECT_EQ(s.row_text(10), sheet_row(6, {"4.00", "2.00"}));
  s.type("/maA0:B0\nA1:B1\nA8:B8\n");
  EXPECT_EQ(s.row_text(12), sheet_row(8, {"6.00", "13.00"}));
  s.type("/mmA0:B1\nA0:B1\nA10:B11\n");  // the square of 4 7 / 2 6
  EXPECT_EQ(s.row_text(14), sheet_row(10, {"30.00", "70.00"}));
  EXPECT_EQ(s.row_text(15), sheet_row(11, {"20.00", "50.00"}));
}

}  // namespace

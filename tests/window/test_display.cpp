// The sheet display drawn into the fake window: values in their formats, ERROR and
// INVALID, labels with alignment, fill and spill, the frame, the cell cursor and the
// top line.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "frontend.h"
#include "session/editor.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "window_fixture.h"

namespace {

struct DisplayTest : ::testing::Test {
  void SetUp() override { reset_window_session(); }
};

// Text of the sheet row's cells (text columns 4 on), trailing blanks cut.
std::string sheet_row(int screen_row) {
  std::string s = fake_row(screen_row);
  return s.size() > 4 ? s.substr(4) : "";
}

TEST_F(DisplayTest, CellsInTheirFormatsAlignmentsAndErrors) {
  struct Case {
    const char *name;
    std::vector<const char *> lines;
    std::string row4;  // sheet row 0 from text column 4
  };
  const Case cases[] = {
      {"number in the column's precision", {"let A0 = 5"}, "      5.00"},
      {"negative number", {"let A0 = -2.5"}, "     -2.50"},
      {"too wide for the column: asterisks", {"let A0 = 123456789012"}, "**********"},
      {"precision 0", {"format A 10 0 0", "let A0 = 2.5"}, "         2"},
      {"picture format", {"let A0 = 3.14159", "fmt A0 \"#.###\""}, "     3.142"},
      {"right-aligned label", {"rightstring A0 = \"ab\""}, "        ab"},
      {"left label", {"leftstring A0 = \"ab\""}, "ab"},
      {"centred label", {"label A0 = \"ab\""}, "    ab"},
      {"a long label spills over empty cells", {"leftstring A0 = \"a long label spills\""},
       "a long label spills"},
      {"the spill stops at a filled cell",
       {"leftstring A0 = \"a long label spills\"", "let B0 = 1"}, "a long lab      1.00"},
      {"fill label", {"leftstring A0 = \"\\-=\""}, "-=-=-=-=-="},
      {"ERROR", {"let A0 = 1/0"}, "     ERROR"},
      {"INVALID: a reference to a cell in error", {"let B0 = 1/0", "let A0 = B0"},
       "   INVALID     ERROR"},
      {"a hidden column is skipped", {"let A0 = 1", "let B0 = 2", "hide B"},
       "      1.00"},
  };
  for (const Case &c : cases) {
    reset_window_session();
    for (const char *line : c.lines)
      run_line(line);
    cursor_row = 5;  // keep the cursor box off row 0
    redraw_screen();
    EXPECT_EQ(sheet_row(4), c.row4) << c.name;
  }
}

TEST_F(DisplayTest, FrameOfAFullRedraw) {
  redraw_screen();
  EXPECT_EQ(fake_row(3), "         A         B         C         D         E         F         G");
  EXPECT_EQ(fake_inverse_row(3), std::string(74, '#'));
  EXPECT_EQ(fake_row(4), "0");
  EXPECT_EQ(fake_row(24), "20");
  EXPECT_EQ(fake_inverse_row(24), "###");
  EXPECT_EQ(fake_row(25), "");  // the last text row stays free
}

TEST_F(DisplayTest, TopLineDescribesTheCursorCell) {
  struct Case {
    const char *name;
    const char *line;
    std::string top;
  };
  const Case cases[] = {
      {"empty cell", nullptr, "A0 (10 2 0) []"},
      {"number", "let A0 = 5", "A0 (10 2 0) [5]"},
      {"formula", "let A0 = B0+1", "A0 (10 2 0) [B0+1]"},
      {"label", "leftstring A0 = \"ab\"", "A0 (10 2 0) <\"ab\""},
      {"string expression", "label A0 = \"a\"#B0", "A0 (10 2 0) |{\"a\"#B0}"},
      {"picture format", "fmt A0 \"0.0\"", "A0 (0.0) []"},
  };
  for (const Case &c : cases) {
    reset_window_session();
    if (c.line)
      run_line(c.line);
    redraw_screen();
    EXPECT_EQ(fake_row(0), c.top) << c.name;
  }
  reset_window_session();
  run_line("let A0 = 1");
  run_line("lock A0");
  redraw_screen();
  EXPECT_EQ(fake_row(0), "A0 (10 2 0) [1] locked");
}

TEST_F(DisplayTest, TheCursorBoxMovesWithoutLeavingAnother) {
  redraw_screen();
  EXPECT_EQ(fake_inverse_row(4), "###.##########");  // row number and the box over A0
  cursor_col = 2;
  cursor_row = 1;
  update_screen(0);
  EXPECT_EQ(fake_inverse_row(4), "###");
  EXPECT_EQ(fake_inverse_row(5), "###" + std::string(21, '.') + std::string(10, '#'));
  // A full redraw clears the old box: inverting it again would leave a stray one.
  redraw_screen();
  EXPECT_EQ(fake_inverse_row(5), "###" + std::string(21, '.') + std::string(10, '#'));
  cell_cursor = 0;
  update_screen(0);
  EXPECT_EQ(fake_inverse_row(5), "###");
}

// A change in a row redraws what it covers and uncovers there: a number entered
// into a cell a label spilled over cuts the label, and its removal lets it spill.
TEST_F(DisplayTest, AChangeRedrawsTheSpillItCoversOrUncovers) {
  struct Case {
    const char *name;
    std::vector<const char *> before, change;
    std::string row4;
  };
  const Case cases[] = {
      {"a number cuts the label",
       {"leftstring A0 = \"long label that spills over\""},
       {"let B0 = 5"},
       "long label      5.00"},
      {"an erased number lets it spill again",
       {"leftstring A0 = \"long label that spills over\"", "let B0 = 5"},
       {"erase B0"},
       "long label that spills over"},
  };
  for (const Case &c : cases) {
    reset_window_session();
    for (const char *line : c.before)
      run_line(line);
    redraw_screen();
    for (const char *line : c.change)
      run_line(line);
    update_screen(1);
    EXPECT_EQ(sheet_row(4), c.row4) << c.name;
  }
}

// Row numbers of four digits and more widen the margin to one column more than
// their digits: the header, the cells, the cursor box and clicks start further
// right, a blank always between the number and the first column; back at the top
// it narrows again.
TEST_F(DisplayTest, TheRowMarginWidensToTheLargestRowNumberShown) {
  run_line("leftstring A10010 = \"tenthousand\"");
  cursor_row = 10010;
  cursor_col = 1;
  redraw_screen();
  ASSERT_LE(top_row, 10010);
  std::string row = fake_row(4 + 10010 - top_row);
  EXPECT_EQ(row, "10010 tenthousand");
  EXPECT_EQ(fake_inverse_row(4 + 10010 - top_row),
            std::string(6, '#') + std::string(10, '.') + std::string(10, '#'));  // number, box
  EXPECT_EQ(fake_row(3).substr(0, 17), "           A     ");
  // A click counts to a column up to one text column right of it: with a margin of
  // 6, A runs to text column 16 and B starts at 17.
  fake_click(4 + 10010 - top_row, 16);
  fake_run_loop();
  EXPECT_EQ(cursor_col, 0);
  fake_click(4 + 10010 - top_row, 17);
  fake_run_loop();
  EXPECT_EQ(cursor_col, 1);
  struct Case {
    int row;
    std::string shown;  // the row as drawn: its number, one blank, the label
  };
  const Case cases[] = {{1000, "1000 x"}, {5000, "5000 x"}, {32767, "32767 x"}};
  for (const Case &c : cases) {
    std::string line = "leftstring A" + std::to_string(c.row) + " = \"x\"";
    run_line(line.c_str());
    cursor_row = c.row;
    cursor_col = 1;
    redraw_screen();
    EXPECT_EQ(fake_row(4 + c.row - top_row), c.shown) << c.row;
  }
  cursor_row = 0;
  cursor_col = 0;
  update_screen(0);
  EXPECT_EQ(fake_row(3).substr(0, 15), "         A     ");
  EXPECT_EQ(fake_inverse_row(4), std::string(14, '#'));  // 4 wide past 1000 rows, then A
}

// Past 16 bits and up to the table's last row: the margin holds the digits and a
// blank, and the cells, the header, the cursor box and clicks follow it.
TEST_F(DisplayTest, TheRowMarginHoldsRowNumbersOfAnyLength) {
  struct { int row, margin; } cases[] = {{32768, 6}, {999950, 7}, {MAX_TABLE_ROWS - 1, 9}};
  for (const auto &c : cases) {
    reset_window_session();
    std::string name = std::to_string(c.row);
    run_line(("let A" + name + " = 7").c_str());
    cursor_row = c.row;
    redraw_screen();
    ASSERT_LE(top_row, c.row) << name;
    int text_row = 4 + c.row - top_row;
    std::string number = name + std::string(size_t(c.margin) - name.size(), ' ');
    EXPECT_EQ(fake_row(text_row), number + "      7.00") << name;
    EXPECT_EQ(fake_inverse_row(text_row), std::string(size_t(c.margin) + 10, '#')) << name;
    EXPECT_EQ(fake_row(3).substr(0, size_t(c.margin) + 6), std::string(size_t(c.margin) + 5, ' ') + "A")
        << name;
    // A click counts to a column up to one text column right of it: A runs to
    // text column margin + 10 and B starts after it.
    fake_click(text_row, c.margin + 10);
    fake_run_loop();
    EXPECT_EQ(cursor_col, 0) << name;
    fake_keys("\x1b");
    fake_click(text_row, c.margin + 11);
    fake_run_loop();
    EXPECT_EQ(cursor_col, 1) << name;
    fake_keys("\x1b");
    fake_run_loop();
    cursor_row = 0;
    cursor_col = 0;
    update_screen(0);
    EXPECT_EQ(fake_row(3).substr(0, 15), "         A     ") << name;
    EXPECT_EQ(fake_inverse_row(4), std::string(14, '#')) << name << ": 4 wide past 1000 rows, then A";
  }
}

// The line being edited keeps its "%c> %s_" text; the character at the edit
// position is shown inverse, the "_" when the position is the end.
TEST_F(DisplayTest, TheEditPositionShowsAsABlockCursor) {
  struct Case {
    const char *name;
    const char *keys;
    std::string top, inverse;
  };
  const Case cases[] = {
      {"typing: at the end, the mark", "let", "i> let_", "......#"},
      {"after ESC: on the last character", "let\x1b", "e> let_", ".....#"},
      {"moved to the start", "let\x1b" "0", "e> let_", "...#"},
      {"an empty line", "i\b", "i> _", "...#"},
  };
  for (const Case &c : cases) {
    reset_window_session();
    redraw_screen();
    fake_keys(std::string("\r") + c.keys);  // RETURN opens a line
    fake_run_loop();
    EXPECT_EQ(fake_row(0), c.top) << c.name;
    EXPECT_EQ(fake_inverse_row(0), c.inverse) << c.name;
  }
}

// A line longer than the window scrolls sideways so the edit position shows, with
// "<" or ">" in the column of the side that is cut.
TEST_F(DisplayTest, ALongEditedLineScrollsToTheEditPosition) {
  std::string text;
  for (int i = 0; i < 10; i++)
    text += "let A" + std::to_string(i) + " = ";  // 90 characters
  fake_keys("\r" + text);
  fake_run_loop();
  // At the end: the mark in the last column but one, "<" for the cut start.
  std::string top = fake_row(0);
  EXPECT_EQ(top, "<" + text.substr(13, 77) + "_");
  EXPECT_EQ(fake_inverse_row(0), std::string(78, '.') + "#");
  fake_keys("\x1b" "0");  // back to the start: the cut end shows ">"
  fake_run_loop();
  top = fake_row(0);
  EXPECT_EQ(top, "e> " + text.substr(0, 76) + ">");
  EXPECT_EQ(fake_inverse_row(0), "...#");
  fake_keys("$");  // the last character: one column left of the mark
  fake_run_loop();
  EXPECT_EQ(fake_row(0), "<" + text.substr(12, 78) + "_");
  EXPECT_EQ(fake_inverse_row(0), std::string(78, '.') + "#");
}

TEST_F(DisplayTest, ScrollsWhenTheCursorStepsOutOfTheView) {
  redraw_screen();
  cursor_col = 7;  // H: one right of the last column that fits
  update_screen(0);
  EXPECT_EQ(left_col, 1);
  EXPECT_EQ(fake_row(3).substr(0, 14), "         B    ");
  cursor_row = 60;  // a jump re-centres
  update_screen(0);
  EXPECT_EQ(top_row, 51);
  EXPECT_EQ(fake_row(4), "51");
}

// The title names the version of the build, the project's.
TEST_F(DisplayTest, TheTitleWaitsForTheFirstExposure) {
  title_set_start("plexa");
  screen_exposed = 0;
  redraw_screen();
  EXPECT_EQ(fake_row(0), "A0 (10 2 0) []");
  fake_expose();
  fake_run_loop();
  EXPECT_EQ(fake_row(0), "plexa " PLEXA_PROJECT_VERSION ":  Type '?' for help.");
  fake_keys("j");
  fake_run_loop();
  EXPECT_EQ(fake_row(0), "A1 (10 2 0) []");
}

}  // namespace

// The command loop's key dispatch over the fake window: counts before motions,
// entries begun by keys, the refusals on the message line, the pointer and the
// window manager's close.
#include <gtest/gtest.h>
#include <string>
#include "formula/lexer.h"
#include "frontend.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "window_fixture.h"

namespace {

struct KeyDispatchTest : ::testing::Test {
  void SetUp() override { reset_window_session(); }
};

TEST_F(KeyDispatchTest, CountsBeforeMotions) {
  struct Case {
    const char *name;
    const char *keys;
    int row, col;
  };
  const Case cases[] = {
      {"j moves down one", "j", 1, 0},
      {"a count moves that far", "3j", 3, 0},
      {"two digits make one count", "12j", 12, 0},
      {"the count lasts one command", "3jj", 4, 0},
      {"^U multiplies by four", "\x15j", 4, 0},
      {"^U after a count", "2\x15l", 0, 8},
      {"0 alone goes to column A", "5l0", 0, 0},
      {"0 inside a count is a digit", "10l", 0, 10},
      {"k and h stop at the edge", "3k2h", 0, 0},
      {"the space steps right", "  ", 0, 2},
      {"^N and ^P", "\x0e\x0e\x10", 1, 0},
      {"w goes to the next filled cell", "w", 2, 1},
      {"# to the last filled row of the column", "l#", 2, 1},
  };
  for (const Case &c : cases) {
    reset_window_session();
    run_line("let B2 = 1");
    redraw_screen();
    fake_keys(c.keys);
    fake_run_loop();
    EXPECT_EQ(cursor_row, c.row) << c.name;
    EXPECT_EQ(cursor_col, c.col) << c.name;
  }
}

TEST_F(KeyDispatchTest, KeysThatBeginALine) {
  struct Case {
    const char *name;
    const char *keys;
    std::string top;  // row 0
  };
  const Case cases[] = {
      {"= begins a let", "=", "i> let A0 = _"},
      {"\" begins a centred label", "\"", "i> label A0 = \"_"},
      {"< and > begin aligned labels", "<", "i> leftstring A0 = \"_"},
      {"> begins a right label", ">", "i> rightstring A0 = \"_"},
      {"a point begins a number", ".", "i> let A0 = ._"},
      {"g begins a goto", "g", "i> goto [v] _"},
      {"f begins the column format", "f", "i> format [for column] A _"},
      {"a count widens the column format", "3f", "i> format [for columns] A:C _"},
      {"e edits the cell's formula", "le", "e> let B0 = A0*2_"},
  };
  for (const Case &c : cases) {
    reset_window_session();
    run_line("let B0 = A0*2");
    redraw_screen();
    fake_keys(c.keys);
    fake_run_loop();
    EXPECT_EQ(fake_row(0), c.top) << c.name;
  }
}

TEST_F(KeyDispatchTest, EntriesAreExecutedByReturn) {
  redraw_screen();
  fake_keys("=5\nl=A0*3\n");
  fake_run_loop();
  EXPECT_EQ(lookup_cell(0, 1)->value, 15);
  EXPECT_EQ(fake_row(4), "0         5.00     15.00");
  EXPECT_EQ(line_pos, -1);
}

TEST_F(KeyDispatchTest, InNumericModeADigitBeginsANumber) {
  numeric_mode = 1;
  redraw_screen();
  fake_keys("7");
  fake_run_loop();
  EXPECT_EQ(fake_row(0), "i> let A0 = 7_");
  fake_keys("2\x0e");  // ^N executes the number entry before it moves
  fake_run_loop();
  EXPECT_EQ(lookup_cell(0, 0)->value, 72);
  EXPECT_EQ(cursor_row, 1);
}

TEST_F(KeyDispatchTest, RefusalsOnTheMessageLine) {
  struct Case {
    const char *name;
    const char *keys;
    std::string message;  // row 1 after the key
  };
  const Case cases[] = {
      {"an unbound key", "Z", "No such command (Z)"},
      {"an unbound control key", "\x19", "No such command (^Y)"},
      {"a byte above 127", "\xe9", "Weird character, decimal -23"},
      {"+ on a formula", "l+", "Can't increment/decrement a formula"},
      {"^E waits for a direction", "\x05x", "Invalid ^E command"},
  };
  for (const Case &c : cases) {
    reset_window_session();
    run_line("let B0 = A0+1");
    redraw_screen();
    fake_keys(c.keys);
    fake_run_loop();
    EXPECT_EQ(fake_row(1), c.message) << c.name;
    EXPECT_GE(fake_window.bells, 1) << c.name;
  }
}

TEST_F(KeyDispatchTest, TheMessageStaysForOneMoreKey) {
  redraw_screen();
  fake_keys("Z");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "No such command (Z)");
  fake_keys("j");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "");
}

TEST_F(KeyDispatchTest, AClickMovesTheCursorToTheCellUnderIt) {
  redraw_screen();
  fake_click(7, 25);  // text row 7 = sheet row 3; text column 25 lies in C
  fake_run_loop();
  EXPECT_EQ(cursor_row, 3);
  EXPECT_EQ(cursor_col, 2);
  EXPECT_EQ(fake_row(0), "C3 (10 2 0) []");  // no line opens: the next key is a command
  fake_keys("j");
  fake_run_loop();
  EXPECT_EQ(cursor_row, 4);
  EXPECT_EQ(fake_row(0), "C4 (10 2 0) []");
  // The first sheet column is hit from one column right of the row numbers on.
  fake_click(4, 4);
  fake_run_loop();
  EXPECT_EQ(cursor_col, 0);
  EXPECT_EQ(cursor_row, 0);
}

TEST_F(KeyDispatchTest, AClickEntersTheEditedLineAndShowsItAtOnce) {
  run_line("let B0 = A0+1");
  redraw_screen();
  fake_keys("=5*2");
  fake_click(7, 25);
  fake_run_loop();  // no key after the click: what it shows is drawn by it
  EXPECT_EQ(line_pos, -1);
  EXPECT_EQ(fake_row(0), "C3 (10 2 0) []");
  EXPECT_EQ(fake_row(4), "0        10.00     11.00");
  EXPECT_EQ(cell_peek(0, 0)->value, 10);
}

TEST_F(KeyDispatchTest, ClickInTheMarginOfAScrolledView) {
  cursor_col = 10;
  cursor_row = 40;
  redraw_screen();
  ASSERT_GT(left_col, 0);
  ASSERT_GT(top_row, 0);
  int left = left_col, top = top_row;
  fake_click(10, 1);  // the row-number margin: the column left of the view
  fake_run_loop();
  EXPECT_EQ(cursor_col, left - 1);
  fake_click(3, 20);  // the column header: the row above the view
  fake_run_loop();
  EXPECT_EQ(cursor_row, top - 1);
}

TEST_F(KeyDispatchTest, ButtonThreeOpensTheMainMenu) {
  redraw_screen();
  fake_click(10, 30, 3);
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "Range  Column/Row  Option  File  Graph  Matrix  Quit  Undo  Redo");
  EXPECT_EQ(cursor_row, 0);  // no cursor move
}

TEST_F(KeyDispatchTest, QuitFromThePointerMenuEndsTheLoop) {
  redraw_screen();
  fake_click(10, 30, 3);
  fake_keys("Q");
  fake_keys("j");  // not read: the loop has ended
  fake_run_loop();
  EXPECT_EQ(loop_running, 0);
  EXPECT_EQ(fake_window.events.size(), 1u);
  EXPECT_EQ(cursor_row, 0);
}

TEST_F(KeyDispatchTest, TheWindowManagersCloseRunsTheQuitPath) {
  redraw_screen();
  fake_close();
  fake_keys("j");
  fake_run_loop();
  EXPECT_EQ(fake_window.quits, 1);
  EXPECT_EQ(cursor_row, 1);  // the quit path returned: the loop goes on
}

TEST_F(KeyDispatchTest, AnExposureRedrawsEverything) {
  run_line("let A0 = 4");
  redraw_screen();
  fake_window_reset();  // the window lost its contents
  fake_expose();
  fake_run_loop();
  EXPECT_EQ(fake_row(4), "0         4.00");
  EXPECT_EQ(fake_row(0), "A0 (10 2 0) [4]");
}

}  // namespace

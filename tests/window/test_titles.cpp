// Title rows and columns in the fake window: they stay on the screen while the
// cursor scrolls the rest, motion, goto and clicks pass through them, and the
// keys that set titles and run the data commands ask their questions.
#include <gtest/gtest.h>
#include <string>
#include "frontend.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"
#include "window_fixture.h"

namespace {

struct TitlesTest : ::testing::Test {
  // Row 0 holds the headings, column A the names; 200 rows, columns A to P.
  void SetUp() override {
    reset_window_session();
    run_line("leftstring A0 = \"name\"");
    run_line("fill B0:P0 100 100");
    run_line("fill B1:P199 1 1");
    for (int row = 1; row < 200; row++) {
      std::string line = "leftstring A" + std::to_string(row) + " = \"n" + std::to_string(row) + "\"";
      run_line(line.c_str());
    }
    run_line("set titlerows = 1 titlecols = 1");
    redraw_screen();
  }
};

// The row number at the start of a text row, -1 when none.
int row_number_at(int text_row) {
  std::string s = fake_row(text_row);
  return s.empty() || s[0] < '0' || s[0] > '9' ? -1 : std::stoi(s);
}

// Text columns 4 to 13 of a text row: the first column shown.
std::string first_field(int text_row) { return fake_row(text_row).substr(4, 10); }

TEST_F(TitlesTest, TheTitleRowStaysAboveTheRowsThatScroll) {
  fake_keys("100j");
  fake_run_loop();
  EXPECT_EQ(cursor_row, 100);
  EXPECT_EQ(row_number_at(4), 0);
  EXPECT_EQ(first_field(4), "name      ");
  EXPECT_EQ(row_number_at(5), top_row);
  EXPECT_GT(top_row, 80);
  bool shown = false;
  for (int text_row = 5; text_row < 25; text_row++)
    if (row_number_at(text_row) == 100) {
      shown = true;
      EXPECT_TRUE(fake_inverse_at(text_row, 5)) << "the cursor box is on A100";
    }
  EXPECT_TRUE(shown);
}

TEST_F(TitlesTest, TheTitleColumnStaysLeftOfTheColumnsThatScroll) {
  fake_keys("12l");
  fake_run_loop();
  EXPECT_EQ(cursor_col, 12);
  EXPECT_EQ(fake_row(3).substr(0, 14), "         A    ");
  EXPECT_GT(left_col, 1);
  EXPECT_EQ(fake_row(3).substr(14, 10), "     " + std::string(column_name(left_col)) + "    ");
  EXPECT_EQ(first_field(5), "n1        ");
}

// Moving up scrolls the rest until it starts right below the titles; then the
// cursor steps onto the title row, which scrolls nothing.
TEST_F(TitlesTest, MotionUpReachesTheTitlesAfterTheRestIsBack) {
  fake_keys("30j");
  fake_run_loop();
  fake_keys("k");
  while (cursor_row > 1) {
    fake_run_loop();
    fake_keys("k");
  }
  fake_run_loop();
  EXPECT_EQ(top_row, 1);
  fake_keys("k");
  fake_run_loop();
  EXPECT_EQ(cursor_row, 0);
  EXPECT_EQ(top_row, 1);
  EXPECT_EQ(row_number_at(5), 1);
}

TEST_F(TitlesTest, GotoAndClicksHonourTheTitles) {
  run_line("goto \"n170\"");
  update_screen(0);
  EXPECT_EQ(cursor_row, 170);
  EXPECT_EQ(row_number_at(4), 0);
  EXPECT_GT(top_row, 150);
  run_line("goto K150");
  update_screen(0);
  EXPECT_EQ(row_number_at(4), 0);
  int body_top = top_row;
  fake_click(4, 6);  // the title row, in the title column
  fake_run_loop();
  EXPECT_EQ(cursor_row, 0);
  EXPECT_EQ(cursor_col, 0);
  EXPECT_EQ(top_row, body_top) << "a click on the titles scrolls nothing";
  fake_click(6, 15);  // the second scrolled row, the first scrolled column
  fake_run_loop();
  EXPECT_EQ(cursor_row, body_top + 1);
  EXPECT_EQ(cursor_col, left_col);
}

// J and L on the titles page on from the part that scrolls, not from row 0 or A.
TEST_F(TitlesTest, PageKeysOnTheTitlesPageTheRest) {
  fake_keys("100j12l");
  fake_run_loop();
  int body_top = top_row, body_left = left_col;
  fake_click(4, 6);
  fake_run_loop();
  ASSERT_EQ(cursor_row, 0);
  fake_keys("\x07J");  // ^G leaves the command line the click opened
  fake_run_loop();
  EXPECT_GT(cursor_row, body_top);
  EXPECT_LT(cursor_row, body_top + 25);
  fake_keys("L");
  fake_run_loop();
  EXPECT_GT(cursor_col, body_left);
  EXPECT_LT(cursor_col, body_left + 10);
}

TEST_F(TitlesTest, TitlesThatFillTheScreenLeaveOneRowToScroll) {
  run_line("set titlerows = 500");
  fake_keys("j");
  fake_run_loop();
  EXPECT_EQ(view_title_rows, 25 - 4 - 1);
  EXPECT_EQ(row_number_at(24), top_row);
}

TEST_F(TitlesTest, TheKeySetsThemAtTheCursor) {
  run_line("set titlerows = 0 titlecols = 0");
  fake_keys("jjll");
  fake_keys("t");
  fake_run_loop();
  EXPECT_EQ(title_rows, 2);
  EXPECT_EQ(title_cols, 2);
  EXPECT_EQ(fake_row(1), "Titles: 2 rows and 2 columns stay on the screen");
  fake_keys("hhkkt");
  fake_run_loop();
  EXPECT_EQ(title_rows, 0);
  EXPECT_EQ(fake_row(1), "No title rows or columns");
}

TEST(DataKeys, SortAndFilterAskForTheRangeThenTheRest) {
  reset_window_session();
  run_line("let A1 = 3");
  run_line("let A2 = 1");
  run_line("let A3 = 2");
  redraw_screen();
  fake_keys("oA1:A3\rA desc\r");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "Sorted 3 rows of A1:A3 by A desc");
  EXPECT_EQ(cell_peek(1, 0)->value, 3);
  EXPECT_EQ(cell_peek(3, 0)->value, 1);
  fake_keys("VA1:A3\rA1<3\r");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "Shown 2 of 3 rows");
  EXPECT_EQ(table.row_is_hidden[1], 1);
  fake_keys("\x1b" "o\x1b");  // ESC cancels the question
  fake_run_loop();
  EXPECT_EQ(cell_peek(1, 0)->value, 3);
}

TEST(DataKeys, ReplaceAsksForTheTextAndItsReplacement) {
  reset_window_session();
  run_line("label A0 = \"one two one\"");
  undo_enable(1);
  redraw_screen();
  fake_keys("%one\r1\r");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "Replaced 2 times in 1 cell");
  EXPECT_STREQ(cell_peek(0, 0)->label, "1 two 1");
  fake_keys("u");
  fake_run_loop();
  EXPECT_STREQ(cell_peek(0, 0)->label, "one two one");
  undo_enable(0);
}

}  // namespace

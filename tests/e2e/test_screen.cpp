// The character screen and the key reader: resizing, exposure, the help screens,
// scrolling by one and re-centring, and clicks that move the cell cursor.
#include <gtest/gtest.h>
#include "e2e_harness.h"

static void expect_cursor_at(E2eSession &s, int row, int col) {
  s.read();
  int r = -1, c = -1;
  ASSERT_TRUE(s.find_cursor(&r, &c)) << s.dump();
  EXPECT_EQ(r, row);
  EXPECT_EQ(c, col);
}

TEST(Screen, ResizeTo100By40ShowsMoreRowsAndColumns) {
  E2eSession s;
  s.resize(100, 40);
  EXPECT_EQ(s.screen.cols, 100);
  EXPECT_EQ(s.row_text(3),
            "         A         B         C         D         E         F         G         H         I");
  EXPECT_EQ(s.row_text(38), "34");  // screen_lines 39: sheet rows on text rows 4 to 38
  EXPECT_EQ(s.row_text(39), "");
}

TEST(Screen, ShiftAloneReturnsNothing) {
  E2eSession s;
  s.key("Shift_L");
  s.type("l");
  EXPECT_EQ(s.row_text(0), "B0 (10 2 0) []");
}

TEST(Help, IndexPageThenAPageThenBack) {
  E2eSession s;
  s.type("?");
  // drawn over the start of the top line, which is not cleared first
  EXPECT_EQ(s.row_text(0).substr(0, 22), "Which Screen? [a-p, q]");
  EXPECT_EQ(s.row_text(3), "     Overview:");
  EXPECT_EQ(s.row_text(22), "     Q:   Return to main spreadsheet");
  s.type("c");
  EXPECT_EQ(s.row_text(2), "     C: Set Options");
  s.type("x");
  EXPECT_EQ(s.row_text(3), "     Overview:");
  s.type("Q");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) []");
  EXPECT_EQ(s.row_text(3), "         A         B         C         D         E         F         G");
}

TEST(Help, EveryPageStartsWithItsTitle) {
  const char *const titles[] = {
      " B: Toggle Options", " C: Set Options", " D: Cell cursor movement (always OK):",
      " E: Cell entry and editing commands:", " F: Line Editor", " G: File commands:",
      " H: Row and column commands:", " I: Range commands:", " J: Miscellaneous commands:",
      " K: Variable names:", " L: Range functions:", " M: Numeric functions:",
      " N: String functions:", " O: Financial functions:", " P: Time and date functions:"};
  E2eSession s;
  s.type("?");
  char letter = 'b';
  for (const char *title : titles) {
    s.type(std::string(1, letter++));
    EXPECT_EQ(s.row_text(2), std::string("    ") + title) << letter;
    for (int row = 1; row < s.screen.rows; row++)  // nothing cut by the window's edge
      EXPECT_EQ(s.screen.text[row][79], ' ') << title << " row " << row;
  }
}

TEST(Scrolling, OneColumnPastTheRightEdgeScrollsByOne) {
  E2eSession s;
  s.type("llllll");  // G, the last column that fits
  EXPECT_EQ(s.row_text(3).substr(0, 10), "         A");
  s.type("l");
  EXPECT_EQ(s.row_text(3), "         B         C         D         E         F         G         H");
  expect_cursor_at(s, 4, 64);
  s.type("hhhhhh");  // back to B, the first shown
  s.type("h");
  EXPECT_EQ(s.row_text(3).substr(0, 10), "         A");
}

TEST(Scrolling, OneRowPastTheBottomScrollsByOne) {
  E2eSession s;
  s.type("20j");
  EXPECT_EQ(s.row_text(4), "0");
  s.type("j");
  EXPECT_EQ(s.row_text(4), "1");
  EXPECT_EQ(s.row_text(24), "21");
  expect_cursor_at(s, 24, 4);
}

TEST(Scrolling, AJumpRecentresTheCursor) {
  E2eSession s;
  s.type("60j");
  // 21 rows shown: nine rows above the cursor row
  EXPECT_EQ(s.row_text(4), "51");
  EXPECT_EQ(s.row_text(13), "60");
  expect_cursor_at(s, 13, 4);
  s.type("30l");
  EXPECT_EQ(s.row_text(0), "AE60 (10 2 0) []");
  EXPECT_EQ(s.row_text(3), "         AB        AC        AD        AE        AF        AG        AH");
  expect_cursor_at(s, 13, 34);
}

TEST(Click, Button1MovesTheCursorToTheCell) {
  E2eSession s;
  s.click(25, 7);  // column C (text columns 24-33), sheet row 3
  expect_cursor_at(s, 7, 24);
  EXPECT_EQ(s.row_text(0), "C3 (10 2 0) []");  // no line was opened
}

TEST(Click, MarginsOfAScrolledViewStepOneOutside) {
  E2eSession s;
  s.type("7l20jjjjjj");  // the view starts at column B and row 5
  ASSERT_EQ(s.row_text(3).substr(0, 10), "         B");
  ASSERT_EQ(s.row_text(4), "5");
  s.click(1, 10);  // the row-number margin: the column left of the view
  EXPECT_EQ(s.row_text(3).substr(0, 10), "         A");
  s.click(20, 3);  // the column header: the row above the view
  EXPECT_EQ(s.row_text(4), "4");
  EXPECT_EQ(s.row_text(0), "B4 (10 2 0) []");
}

TEST(Click, RightOfTheLastFittedColumnWalksOn) {
  E2eSession s;
  s.click(78, 4);  // past G, the last column that fits: H
  EXPECT_EQ(s.row_text(0), "H0 (10 2 0) []");
}

TEST(Click, WalkEndsOnTheTableEdgeWhenEverythingBeyondIsHidden) {
  std::string sheet = "let A0 = 1\nlet B0 = 2\n";
  for (int col = 2; col < 701; col++) {  // C to ZY: the last column, ZZ, cannot be hidden
    std::string letters = col < 26 ? std::string(1, char('A' + col))
                                   : std::string(1, char('A' + col / 26 - 1)) + char('A' + col % 26);
    sheet += "hide " + letters + "\n";
  }
  E2eSession s({"edge.plx"}, {{"edge.plx", sheet}});
  EXPECT_EQ(s.row_text(3), "         A         B         ZZ");
  s.click(60, 4);  // right of ZZ: nothing is out there, the walk stops at the edge
  ASSERT_TRUE(s.running());
  EXPECT_EQ(s.row_text(0), "ZZ0 (10 2 0) []");
}

TEST(Messages, AMessageLastsUntilTheNextKeyIsHandled) {
  E2eSession s;
  s.ctrl('t');
  s.type("n");
  EXPECT_EQ(s.row_text(1), "Numeric input enabled.");
  s.type("l");
  EXPECT_EQ(s.row_text(1), "");
  EXPECT_EQ(s.row_text(0), "B0 (10 2 0) []");
}

TEST(Messages, PointerMotionDoesNotAnswerTheQuestion) {
  E2eSession s;
  s.ctrl('t');
  s.type("n");
  s.type("q");
  ASSERT_EQ(s.row_text(1),
            "Do you want a chance to save the data? [y: back to save, n: quit unsaved]");
  s.move_pointer(30, 10);
  s.move_pointer(40, 12);
  EXPECT_TRUE(s.running());
  s.type("n");
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(Screen, ShrinkingKeepsTheCursorInView) {
  E2eSession s;
  s.resize(100, 40);
  s.type("30j");
  s.resize(80, 26);  // a smaller window gets no exposure
  s.type("l");
  EXPECT_EQ(s.row_text(0), "B30 (10 2 0) []");
  int row = -1, col = -1;
  ASSERT_TRUE(s.find_cursor(&row, &col)) << s.dump();
  EXPECT_EQ(s.row_text(row).substr(0, 2), "30");
  EXPECT_EQ(col, 14);
}

TEST(Click, Button3OpensTheMainMenu) {
  E2eSession s;
  s.type("/");
  std::string menu = s.row_text(1);
  ASSERT_NE(menu, "");
  s.type("\x1b");
  EXPECT_EQ(s.row_text(1), "");
  s.click(30, 10, 3);
  EXPECT_EQ(s.row_text(1), menu);
  s.type("\x1b");
  EXPECT_EQ(s.row_text(1), "");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) []");  // the click did not move the cursor
}

TEST(Click, QuitFromTheButton3MenuEndsTheProgram) {
  E2eSession s;
  s.click(30, 10, 3);
  s.type("Q");  // the Quit item, by its initial
  EXPECT_EQ(s.wait_exit(), 0) << s.dump();
}

// A sheet of a million rows in the window: it loads, goto reaches its last row,
// the row margin widens to the row numbers shown with a blank after them, the
// cell reads back from the screen, an edit there is recalculated and saved.
#include <gtest/gtest.h>
#include <string>
#include "e2e_harness.h"

// Column A holds its row number in every row; B0 reads the last two rows.
static std::string million_rows() {
  std::string text = "let B0 = @sum(A999998:A999999)-1000000\n";
  for (int r = 0; r < 1000000; r++)
    text += "let A" + std::to_string(r) + " = " + std::to_string(r) + "\n";
  return text;
}

TEST(TallSheet, GotoTheLastRowShowsItsNumberAndCell) {
  E2eSession s({"tall.plx"}, {{"tall.plx", million_rows()}});
  s.type("l");  // past the title
  s.type("h");
  ASSERT_TRUE(s.wait_row(0, "A0 (10 2 0) [0]")) << s.dump();
  s.type("g");
  s.type("A999999\r");
  ASSERT_TRUE(s.wait_row(0, "A999999 (10 2 0) [999999]")) << s.dump();
  int row = -1, col = -1;
  ASSERT_TRUE(s.find_cursor(&row, &col)) << s.dump();
  // The rows shown go past 999,999 into seven digits: a margin of 8.
  EXPECT_EQ(s.row_text(row), "999999   999999.00") << s.dump();
  EXPECT_EQ(col, 8) << "the cell starts after the margin";
  EXPECT_EQ(s.row_text(row - 1).substr(0, 18), "999998   999998.00") << s.dump();
  EXPECT_EQ(s.row_text(3).substr(0, 14), "             A") << "the header moves with the margin";
  // An edit at the last row, recalculated and saved.
  s.type("=7\r");
  ASSERT_TRUE(s.wait_row(row, "999999        7.00")) << s.dump();
  s.type("g");
  s.type("B0\r");
  ASSERT_TRUE(s.wait_row(0, "B0 (10 2 0) [@sum(A999998:A999999)-1000000]")) << s.dump();
  EXPECT_EQ(s.row_text(4), "0         0.00      5.00") << "999998 + 7 - 1000000";
  s.type("\nput \"saved.plx\"\n");
  ASSERT_TRUE(s.wait_idle(10000));
  std::string saved = s.file_text("saved.plx");
  EXPECT_NE(saved.find("\nlet A999999 = 7\n"), std::string::npos);
  EXPECT_NE(saved.find("\nlet A999998 = 999998\n"), std::string::npos);
}

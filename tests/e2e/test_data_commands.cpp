// The data commands in the real window: a sort asked for by o, a filter by V,
// a replace by %, each undone with u; and title rows and columns that stay on the
// screen while the cursor scrolls the rest and a click lands on them.
#include <gtest/gtest.h>
#include <string>
#include "e2e_harness.h"

namespace {

const char *const sheet =
    "leftstring A0 = \"name\"\nleftstring B0 = \"qty\"\n"
    "leftstring A1 = \"pear\"\nlet B1 = 3\n"
    "leftstring A2 = \"apple\"\nlet B2 = 1\n"
    "leftstring A3 = \"fig\"\nlet B3 = 2\n";

TEST(DataCommands, SortAskedForByItsKeyAndUndone) {
  E2eSession s({"s.plx"}, {{"s.plx", sheet}});
  s.type("o");
  EXPECT_EQ(s.row_text(0), "Sort the rows of range: _");
  s.type("A1:B3\n");
  s.type("B desc\n");
  EXPECT_EQ(s.row_text(1), "Sorted 3 rows of A1:B3 by B desc") << s.dump();
  EXPECT_EQ(s.row_text(5).substr(0, 24), "1   pear            3.00");
  EXPECT_EQ(s.row_text(6).substr(0, 24), "2   fig             2.00");
  EXPECT_EQ(s.row_text(7).substr(0, 24), "3   apple           1.00");
  s.type("u");
  EXPECT_EQ(s.row_text(1), "Undid: sort A1:B3 \"B desc\"");
  EXPECT_EQ(s.row_text(6).substr(0, 24), "2   apple           1.00");
}

TEST(DataCommands, FilterHidesRowsAndReplaceCountsItsChanges) {
  E2eSession s({"s.plx"}, {{"s.plx", sheet}});
  s.type("V");
  s.type("A1:B3\n");
  s.type("B1>=2\n");
  EXPECT_EQ(s.row_text(1), "Shown 2 of 3 rows") << s.dump();
  EXPECT_EQ(s.row_text(5).substr(0, 8), "1   pear");
  EXPECT_EQ(s.row_text(6).substr(0, 7), "3   fig");
  s.type("u");
  EXPECT_EQ(s.row_text(6).substr(0, 9), "2   apple");
  s.type("%");
  s.type("p\n");
  s.type("P\n");
  EXPECT_EQ(s.row_text(1), "Replaced 3 times in 2 cells") << s.dump();
  EXPECT_EQ(s.row_text(6).substr(0, 9), "2   aPPle");
}

TEST(DataCommands, TitlesStayWhileTheRestScrolls) {
  std::string text = sheet;
  for (int row = 4; row < 200; row++)
    text += "let B" + std::to_string(row) + " = " + std::to_string(row) + "\n";
  E2eSession s({"s.plx"}, {{"s.plx", text}});
  s.type("jt");
  EXPECT_EQ(s.row_text(1), "Titles: 1 row and 0 columns stay on the screen");
  s.type("150j");
  EXPECT_EQ(s.row_text(4).substr(0, 8), "0   name") << s.dump();
  int row = 0, col = 0;
  ASSERT_TRUE(s.find_cursor(&row, &col));
  EXPECT_EQ(s.row_text(row).substr(0, 3), "151");
  s.click(5, 4);  // on the title row
  ASSERT_TRUE(s.find_cursor(&row, &col));
  EXPECT_EQ(row, 4);
  EXPECT_EQ(col, 4);
  EXPECT_EQ(s.row_text(4).substr(0, 8), "0   name");
  EXPECT_NE(s.row_text(5).substr(0, 2), "1 ") << "a click on the titles scrolls nothing";
}

}  // namespace

// Keys bound to motions, menu items and redraw modes: each lands where its row of
// the key table says.
#include <gtest/gtest.h>
#include <string>
#include "e2e_harness.h"

namespace {

const std::pair<std::string, std::string> sheet = {
    "s.plx",
    "let A0 = 1\nlet B0 = 2\nlet D0 = 3\nlet A5 = 4\nlet C0 = A0+B0\n",
};

struct KeyCase {
  const char *name;
  const char *keys;
  int row;           // text row to look at
  const char *text;  // what it shows afterwards
};

TEST(KeyBindings, MotionsAndMenuItems) {
  const KeyCase cases[] = {
      {"next_filled", "w", 0, "B0 (10 2 0) [2]"},
      {"next_filled_twice", "2w", 0, "C0 (10 2 0) [A0+B0]"},
      {"previous_filled", "lllb", 0, "C0 (10 2 0) [A0+B0]"},
      {"last_filled_row", "#", 0, "A5 (10 2 0) [4]"},
      {"last_filled_column", "$", 0, "D0 (10 2 0) [3]"},
      {"page_down", "J", 0, "A22 (10 2 0) []"},
      // J leaves the view re-centred on A22 from row 13: K moves up 22 - 13 + 4
      {"page_up_after_page_down", "JK", 0, "A9 (10 2 0) []"},
      {"colon_does_nothing", ":", 0, "A0 (10 2 0) [1]"},
      {"get_item", "G", 0, "i> get [\"source\"] \"_"},
      {"put_item", "P", 0, "i> put [\"dest\" range] \"_"},
      {"write_item", "W", 0, "i> write [\"dest\" range] \"_"},
      {"table_item", "T", 0, "i> tbl [\"dest\" range] \"_"},
      {"merge_item", "M", 0, "i> merge [\"source\"] \"_"},
      {"combine_item", "R", 0, "i> merge [\"macro_file\"] \"_"},
      {"directory_item", "D", 0, "i> mdir [\"macro_directory\"] \"_"},
      {"insert_row", "ir", 0, "A0 (10 2 0) []"},
      {"delete_row", "dr", 0, "A0 (10 2 0) []"},
      {"row_column_question", "i", 1, "Row  Column"},
      {"formulas_shown", "\x18", 4, "0         1.00      2.00     A0+B0      3.00"},
  };
  for (const KeyCase &c : cases) {
    E2eSession s({"s.plx"}, {sheet});
    s.type(c.keys);
    EXPECT_EQ(s.row_text(c.row), c.text) << c.name << "\n" << s.dump();
  }
}

TEST(KeyBindings, CtrlRHighlightsPlainNumbersForOneRedraw) {
  E2eSession s({"s.plx"}, {sheet});
  s.type("j");  // the cell cursor off row 0
  s.ctrl('r');
  EXPECT_TRUE(s.inverse_at(4, 13));   // A0 holds a plain number
  EXPECT_TRUE(s.inverse_at(4, 23));   // B0 too
  EXPECT_FALSE(s.inverse_at(4, 33));  // C0 is computed
  s.type("j");
  EXPECT_FALSE(s.inverse_at(4, 13));
}

TEST(KeyBindings, CtrlLBringsTheCursorRowToMidScreen) {
  E2eSession s({"s.plx"}, {sheet});
  s.type("20j");  // still inside the first view
  EXPECT_EQ(s.row_text(4).substr(0, 2), "0 ");
  s.ctrl('l');
  // (25 - 4) / 2 = 10 rows above the cursor row 20: the view starts at row 10
  EXPECT_EQ(s.row_text(4), "10");
}

TEST(KeyBindings, ManualRecalculationWaitsForAt) {
  E2eSession s({"-m", "s.plx"}, {sheet});
  s.type("=10\n");
  s.type("ll");
  EXPECT_EQ(s.row_text(0), "C0 (10 2 0) [A0+B0]");
  EXPECT_EQ(s.row_text(4).substr(0, 34), "0        10.00      2.00      3.00");
  s.type("@");
  EXPECT_EQ(s.row_text(4).substr(0, 34), "0        10.00      2.00     12.00");
}

}  // namespace

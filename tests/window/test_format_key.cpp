// The f key's line over the fake window: it formats the column the cursor is on,
// following the cursor while its columns are as pre-filled, and a width cut to the
// window's limit says that the limit was applied.
#include <gtest/gtest.h>
#include <string>
#include "frontend.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "window_fixture.h"

namespace {

struct FormatKeyTest : ::testing::Test {
  void SetUp() override {
    reset_window_session();
    run_line("format B 8 1 0");
    redraw_screen();
  }
};

void press(const std::string &keys) {
  fake_keys(keys);
  fake_run_loop();
}

TEST_F(FormatKeyTest, TheLineFollowsTheCursor) {
  struct Case {
    const char *name;
    const char *start, *keys;  // the f key (with a count), then keys before the rest
    std::string top, message;  // after those keys
    int cursor;                // the cursor's column then
    const char *rest;          // typed to finish the line
    int first, last;           // the columns that get width 12
  };
  const Case cases[] = {
      {"Right before typing", "f", "\x06", "i> format [for column] B _",
       "Current format is 8 1 0", 1, "12 2 0\n", 1, 1},
      {"Right after typing", "f", "12 2\x06\x06", "i> format [for column] C 12 2_",
       "Current format is 10 2 0", 2, " 0\n", 2, 2},
      {"there and back", "f", "\x06\x06\x02", "i> format [for column] B _",
       "Current format is 8 1 0", 1, "12 2 0\n", 1, 1},
      {"a count of columns keeps its span", "2f", "\x06", "i> format [for columns] B:C _",
       "Current format is 8 1 0", 1, "12 2 0\n", 1, 2},
      {"columns typed over stay as written", "f", "\x08\x08" "D \x06",
       "i> format [for column] D _", "", 1, "12 2 0\n", 3, 3},
  };
  for (const Case &c : cases) {
    SetUp();
    press(c.start);
    press(c.keys);
    EXPECT_EQ(fake_row(0), c.top) << c.name;
    EXPECT_EQ(fake_row(1), c.message) << c.name;
    EXPECT_EQ(cursor_col, c.cursor) << c.name;
    press(c.rest);
    for (int col = 0; col < 5; col++)
      EXPECT_EQ(table.col_width[col] == 12, col >= c.first && col <= c.last)
          << c.name << ", column " << col;
  }
}

TEST_F(FormatKeyTest, AWidthCutToTheLimitSaysItWasApplied) {
  press("f120 2 0\n");
  EXPECT_EQ(fake_row(1), "Format too large - Maximum = 74: width 74 applied");
  EXPECT_EQ(table.col_width[0], 74);
  EXPECT_EQ(table.col_precision[0], 2);
}

}  // namespace

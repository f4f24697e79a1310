// Output for a window user whose program has no terminal, over the fake window (as
// a program started from a desktop menu: neither standard stream is a terminal):
// the range names and the shell escape's output in a page of the window, scrolled
// by keys and left with q, and the shell escape's command asked on the top line.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "frontend.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "window_fixture.h"

namespace {

struct TextPageTest : ::testing::Test {
  void SetUp() override {
    reset_window_session();
    run_line("let A0 = 1");
    modified = 0;
    redraw_screen();
    setenv("SHELL", "/bin/sh", 1);
  }
};

void press(const std::string &keys) {
  fake_keys(keys);
  fake_run_loop();
}

TEST_F(TextPageTest, RangeNamesShowInAPage) {
  run_line("define \"top\" A0:B0");
  run_line("define \"abc\" A1");
  press("rs");
  EXPECT_EQ(fake_row(0), "Lines 1-4 of 4   j k space b: scroll, q: back");
  EXPECT_EQ(fake_row(2), "Name                           Definition");
  EXPECT_EQ(fake_row(3), "");
  EXPECT_EQ(fake_row(4), "abc                            A1");
  EXPECT_EQ(fake_row(5), "top                            A0:B0");
  // A page lasts as long as the run that opened it: q in the same run leaves it.
  reset_window_session();
  run_line("let A0 = 1");
  run_line("define \"top\" A0:B0");
  redraw_screen();
  press("rsjq");
  EXPECT_EQ(fake_row(4), "0         1.00");  // the sheet again
  EXPECT_EQ(fake_row(0), "A0 (10 2 0) [1]");
}

TEST_F(TextPageTest, ThePageScrolls) {
  struct Case {
    const char *name;
    const char *keys;  // after r s
    std::string top, first;  // row 0, and the first line shown (row 2)
  };
  // 42 lines (the titles, a blank, 40 names) in text rows 2 to 24 of the window.
  const Case cases[] = {
      {"the first page", "", "Lines 1-23 of 42   j k space b: scroll, q: back",
       "Name                           Definition"},
      {"j: one line on", "j", "Lines 2-24 of 42   j k space b: scroll, q: back", ""},
      {"k at the top stays", "k", "Lines 1-23 of 42   j k space b: scroll, q: back",
       "Name                           Definition"},
      {"space: a page on, no further than the last", " ",
       "Lines 20-42 of 42   j k space b: scroll, q: back", "name_17                        A17"},
      {"G: the last page, b: a page back", "Gb", "Lines 1-23 of 42   j k space b: scroll, q: back",
       "Name                           Definition"},
  };
  for (const Case &c : cases) {
    reset_window_session();
    redraw_screen();
    for (int i = 0; i < 40; i++) {
      char line[64];
      snprintf(line, sizeof line, "define \"name_%02d\" A%d", i, i);
      run_line(line);
    }
    press(std::string("rs") + c.keys);
    EXPECT_EQ(fake_row(0), c.top) << c.name;
    EXPECT_EQ(fake_row(2), c.first) << c.name;
  }
}

TEST_F(TextPageTest, TheShellEscapeAsksInTheWindowAndShowsTheOutput) {
  fake_window.flushed_top.clear();
  press("!echo hi; echo oops >&2; exit 3\r");
  ASSERT_FALSE(fake_window.flushed_top.empty());
  EXPECT_EQ(fake_window.flushed_top[0], "! _");  // the prompt, before anything is typed
  EXPECT_EQ(fake_row(0), "Lines 1-4 of 4   j k space b: scroll, q: back");
  EXPECT_EQ(fake_row(2), "! echo hi; echo oops >&2; exit 3");
  EXPECT_EQ(fake_row(3), "hi");
  EXPECT_EQ(fake_row(4), "oops");
  EXPECT_EQ(fake_row(5), "[exit status 3]");
  SetUp();
  press("!!\r");  // a lone ! repeats the last command
  EXPECT_EQ(fake_row(2), "! echo hi; echo oops >&2; exit 3");
  EXPECT_EQ(fake_row(3), "hi");
}

TEST_F(TextPageTest, TheWindowsShellPromptCancelledOrEmptyRunsNothing) {
  press("!\x1b");
  EXPECT_EQ(fake_row(0), "A0 (10 2 0) [1]");
  EXPECT_EQ(fake_row(1), "");
  press("!\r");
  EXPECT_EQ(fake_row(1), "No command given");
}

}  // namespace

// What the window shows is what the program does: the highlighted range is the one
// a command gets, a click only moves the cursor, questions and prompts leave
// nothing behind, and the texts that name what a key will do say it plainly.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include "e2e_harness.h"
#include "plexa_version.h"
#include "raw_keys.h"

namespace {

std::string example(const char *name) {
  const char *dir = getenv("PLEXA_EXAMPLES");
  std::ifstream in(std::string(dir ? dir : "examples") + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// How much of the text cells [col, col + width) of a row show inverse: "all",
// "none" or "part".
std::string field_video(E2eSession &s, int row, int col, int width) {
  int inverse = 0;
  for (int x = col; x < col + width; x++)
    inverse += s.inverse_at(row, x);
  return inverse == width ? "all" : inverse == 0 ? "none" : "part";
}

// The budget's columns: A from text column 4 (width 14), B from 18, C from 30 (12).
TEST(WhatYouSee, TheHighlightIsTheRangeDefined) {
  E2eSession s({"budget.plx"}, {{"budget.plx", example("budget.plx")}});
  s.type("lj");  // B1, the label "Planned"
  s.type("rd");  // Range, Define
  for (int i = 0; i < 3; i++)
    s.key("Down");
  s.read();
  for (int row = 1; row <= 5; row++) {
    int text_row = 4 + row;
    EXPECT_EQ(field_video(s, text_row, 4, 14), "none") << "A" << row << "\n" << s.dump();
    EXPECT_EQ(field_video(s, text_row, 18, 12), row <= 4 ? "all" : "none")
        << "B" << row << "\n" << s.dump();
    EXPECT_EQ(field_video(s, text_row, 30, 12), "none") << "C" << row << "\n" << s.dump();
  }
  s.type("costs\"\n");
  s.type("9j=@sum(costs)*2\n");  // B13: the label and the three numbers of B1:B4
  EXPECT_EQ(s.row_text(0), "B13 (12 2 0) [@sum(costs)*2]");
  EXPECT_EQ(s.screen.text[17].substr(18, 12), "     2980.00");
}

// A click moves the cursor and nothing else; a click while a line is edited enters
// it, and the value shows without another key.
TEST(WhatYouSee, AClickOnlyMovesTheCursor) {
  E2eSession s;
  s.type("l");  // past the title
  s.click(25, 7);  // text row 7 is sheet row 3, text column 25 lies in C
  EXPECT_EQ(s.row_text(0), "C3 (10 2 0) []");
  s.type("j");
  EXPECT_EQ(s.row_text(0), "C4 (10 2 0) []");
  s.type("=6*7");
  s.click(15, 4);  // B0
  EXPECT_EQ(s.row_text(0), "B0 (10 2 0) []");
  EXPECT_EQ(s.row_text(8), "4                            42.00");
}

// Range, Fmt takes the highlighted range as Erase and Fill do: no TAB needed.
TEST(WhatYouSee, RangeFmtTakesTheHighlightedRange) {
  E2eSession s({"n.plx"}, {{"n.plx", "let A0 = 1.26\nlet A1 = 2.5\nlet A2 = 3\n"}});
  s.type("rF");
  EXPECT_EQ(s.row_text(0), "i> fmt [range \"format\"] _");
  s.key("Down");
  s.type("\"0.0\"\n");
  EXPECT_EQ(s.row_text(1), "");
  EXPECT_EQ(s.row_text(4), "0          1.3");
  EXPECT_EQ(s.row_text(5), "1          2.5");
  EXPECT_EQ(s.row_text(6), "2         3.00");
}

// The f line formats the column the cursor shows, and a width cut to the window
// says that the cut width was applied.
TEST(WhatYouSee, TheFormatLineFollowsTheCursorAndSaysWhatItApplied) {
  E2eSession s;
  s.type("f");
  EXPECT_EQ(s.row_text(1), "Current format is 10 2 0");
  s.key("Right");
  EXPECT_EQ(s.row_text(0), "i> format [for column] B _");
  s.type("120 2 0\n");
  EXPECT_EQ(s.row_text(1), "Format too large - Maximum = 74: width 74 applied");
  EXPECT_EQ(s.row_text(0), "B0 (74 2 0) []");
}

// A question or prompt is gone once answered or cancelled.
TEST(WhatYouSee, QuestionsAndPromptsGoWhenAnswered) {
  E2eSession s;
  s.type("<a label that fills the top line well past the help prompt's end\n");
  s.close_window();
  const char *question =
      "Do you want a chance to save the data? [y: back to save, n: quit unsaved]";
  EXPECT_EQ(s.row_text(1), question);
  s.type("y");  // back to the sheet
  EXPECT_TRUE(s.running());
  EXPECT_EQ(s.row_text(1), "");
  s.ctrl('t');
  EXPECT_EQ(s.row_text(1).substr(0, 7), "Toggle:");
  s.key("Escape");
  EXPECT_EQ(s.row_text(1), "");
  s.type("?");
  EXPECT_EQ(s.row_text(0), "Which Screen? [a-p, q]");
  s.type("q");
  EXPECT_EQ(s.row_text(0).substr(0, 14), "A0 (10 2 0) <\"");
  s.type("q");  // the quit's question says what y and n do
  EXPECT_EQ(s.row_text(1), question);
  s.type("n");
  EXPECT_EQ(s.wait_exit(), 0);
}

// The main menu's help line for Range is the Range menu's row; an undo step's name
// has one blank between words.
TEST(WhatYouSee, HelpLinesAndStepNamesReadAsTheyAct) {
  E2eSession s;
  s.type("/");
  const std::string help = s.row_text(2);
  EXPECT_EQ(help, "Erase  Value  Copy  Fill  Define  Undefine  Show  Sort  Lock  Unlock  Fmt");
  s.type("\n");
  EXPECT_EQ(s.row_text(1), help);
  s.key("Escape");
  s.key("Escape");
  s.type("lllrf");
  s.key("Down");
  s.key("Down");
  s.type("\t 3 3\n");
  s.type("u");
  EXPECT_EQ(s.row_text(1), "Undid: fill D0:D2 3 3");
}

// A row number never runs into the first column.
TEST(WhatYouSee, ABlankFollowsEveryRowNumber) {
  E2eSession s({"long.plx"}, {{"long.plx", "leftstring A10000 = \"tenthousand\"\n"}});
  s.type("10000jl");
  int row = -1;
  for (int r = 4; r < s.screen.rows; r++)
    if (s.row_text(r).rfind("10000", 0) == 0)
      row = r;
  ASSERT_GE(row, 0) << s.dump();
  EXPECT_EQ(s.row_text(row), "10000 tenthousand");
}

// One version, the build's, in the window's title and in the first message.
TEST(WhatYouSee, TheTitleAndTheFirstMessageShowOneVersion) {
  E2eSession s;
  EXPECT_EQ(s.row_text(0), "plexa " PLEXA_VERSION ":  Type '?' for help.");
  Display *dpy = XOpenDisplay(e2e_display_name());
  ASSERT_NE(dpy, nullptr);
  char *name = nullptr;
  ASSERT_TRUE(XFetchName(dpy, s.window, &name) && name);
  EXPECT_STREQ(name, " Plexa v" PLEXA_VERSION);
  XFree(name);
  XCloseDisplay(dpy);
}

}  // namespace

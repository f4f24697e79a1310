// Undo and redo in the real window: x, a deleted row, a fill and a merge undone with
// u and redone with U, the messages read from the message line, counts, and the
// main menu's Undo item.
#include <gtest/gtest.h>
#include <string>
#include "e2e_harness.h"

namespace {

TEST(Undo, EraseDeleteFillAndMergeAreUndoneAndRedone) {
  E2eSession s({"start.plx"}, {{"start.plx", "let A0 = 5\nlet A1 = 6\nlet A2 = 7\n"},
                               {"part.plx", "let C0 = 70\nlet C1 = 80\n"}});
  struct Case {
    const char *name;
    const char *keys;     // the change, at the cursor the case leaves
    const char *step;     // its name after "Undid: "
    const char *before;   // the top line before the change (and after undo)
    const char *after;    // and after it (and after redo)
  } cases[] = {
      {"x", "x", "erase 1 cell", "A0 (10 2 0) [5]", "A0 (10 2 0) []"},
      {"d r", "jdr", "delete 1 row", "A1 (10 2 0) [6]", "A1 (10 2 0) [7]"},
      {"fill", "l\nfill B0:B2 1 1\n", "fill B0:B2 1 1", "B1 (10 2 0) []", "B1 (10 2 0) [2]"},
      {"merge", "l\nmerge \"part.plx\"\n", "merge \"part.plx\"", "C1 (10 2 0) []",
       "C1 (10 2 0) [80]"},
  };
  for (const Case &c : cases) {
    s.type(c.keys);
    EXPECT_EQ(s.row_text(0), c.after) << c.name << "\n" << s.dump();
    s.type("u");
    EXPECT_EQ(s.row_text(1), std::string("Undid: ") + c.step) << c.name;
    EXPECT_EQ(s.row_text(0), c.before) << c.name;
    s.type("U");
    EXPECT_EQ(s.row_text(1), std::string("Redid: ") + c.step) << c.name;
    EXPECT_EQ(s.row_text(0), c.after) << c.name;
  }
  s.type("U");
  EXPECT_EQ(s.row_text(1), "Nothing to redo");
  s.type("3u");  // one key, three steps: back to before the fill
  EXPECT_EQ(s.row_text(1), "Undid 3 steps, the last: delete 1 row");
  EXPECT_EQ(s.row_text(0), "A1 (10 2 0) [6]");
  s.type("/");
  s.key("Left");
  s.key("Left");  // Redo, then Undo: the main menu's last two items
  EXPECT_EQ(s.row_text(2), "Undo the last change to the sheet (u)");
  s.type("\n");
  EXPECT_EQ(s.row_text(1), "Undid: erase 1 cell");
  s.type("k");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) [5]");
  s.type("u");
  EXPECT_EQ(s.row_text(1), "Nothing to undo");
}

// Undo inside the line editor is the editor's own; a count of x is one step.
TEST(Undo, TheEditorKeepsItsUAndACountMakesOneStep) {
  E2eSession s({"start.plx"}, {{"start.plx", "let A0 = 1\nlet B0 = 2\nlet C0 = 3\n"}});
  s.type("3x");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) []");
  s.type("\nlet D0 = 4");
  s.key("Escape");
  s.type("xu");  // in the editor: x deletes a character, u takes it back
  EXPECT_EQ(s.row_text(0), "e> let D0 = 4_") << s.dump();
  s.ctrl('g');
  s.type("u");
  EXPECT_EQ(s.row_text(1), "Undid: erase 3 cells");
  s.type("ll");
  EXPECT_EQ(s.row_text(0), "C0 (10 2 0) [3]");
}

}  // namespace

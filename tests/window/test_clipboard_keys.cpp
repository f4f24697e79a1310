// The clipboard keys over the fake window: what y hands the window's selections,
// what Y and the middle button make of a selection's text, and their messages.
#include <gtest/gtest.h>
#include <string>
#include "frontend.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "window_fixture.h"

namespace {

// Each test starts from A0 = 1, B0 "two", A1 = 10 and an empty B1, queues keys or a click, and
// runs the loop until they are taken; results are then read from the fake window, the cursor and
// the cells.
struct ClipboardKeysTest : ::testing::Test {
  void SetUp() override {
    reset_window_session();
    run_line("let A0 = 1");
    run_line("label B0 = \"two\"");
    run_line("let A1 = A0*10");
    redraw_screen();
  }
};

// A cell that does not exist gives -1, a value no test here expects, so a paste that missed its
// cell fails the check.
double value_at(int row, int col) {
  Cell *cell = cell_peek(row, col);
  return cell ? cell->value : -1;
}

// A missing cell and a cell without a label both give "".
std::string label_at(int row, int col) {
  Cell *cell = cell_peek(row, col);
  return cell && cell->label ? cell->label : "";
}

TEST_F(ClipboardKeysTest, CopyTakesTheSelectionOrTheCursorCell) {
  struct Case {
    const char *name;
    const char *keys;
    std::string text, message;
  };
  // From A0, control-N and control-F extend the selection down and right to B1; the backwards case
  // goes to B1 first and returns with control-P and control-B. The empty B1 still gets its field,
  // hence the tab that ends "10\t".
  const Case cases[] = {
      {"the cursor cell", "y", "1\n", "Copied A0"},
      {"an empty cell", "lly", "\n", "Copied C0"},
      {"a TAB selection while a line is edited", "\"\t\x0e\x06y", "1\ttwo\n10\t\n", "Copied A0:B1"},
      {"a selection made backwards", "jl\"\t\x10\x02y", "1\ttwo\n10\t\n", "Copied A0:B1"},
  };
  for (const Case &c : cases) {
    // The keys move the cursor and owns counts copies, so each case needs a fresh session for owns
    // to be 1.
    SetUp();
    fake_keys(c.keys);
    fake_run_loop();
    EXPECT_EQ(fake_window.owns, 1) << c.name;
    EXPECT_EQ(fake_window.owned_text, c.text) << c.name;
    EXPECT_EQ(fake_row(1), c.message) << c.name;
    EXPECT_EQ(range_select, 0) << c.name;
  }
}

// jjl moves from A0 to B2. The quoted comma stays inside its field, so the second row has two
// columns, not three.
TEST_F(ClipboardKeysTest, PasteGoesInAtTheCursor) {
  fake_window.offered[SELECTION_CLIPBOARD] = "5,six\n7,\"a,b\"\n";
  fake_keys("jjlY");
  fake_run_loop();
  ASSERT_EQ(fake_window.pastes.size(), 1u);
  EXPECT_EQ(fake_window.pastes[0], SELECTION_CLIPBOARD);
  EXPECT_EQ(fake_row(1), "Pasted 2 rows, 2 columns at B2");
  EXPECT_EQ(value_at(2, 1), 5);
  EXPECT_EQ(label_at(2, 2), "six");
  EXPECT_EQ(value_at(3, 1), 7);
  EXPECT_EQ(label_at(3, 2), "a,b");
}

TEST_F(ClipboardKeysTest, MiddleButtonPastesPrimaryAtTheClickedCell) {
  fake_window.offered[SELECTION_PRIMARY] = "8\t9\n";
  fake_window.offered[SELECTION_CLIPBOARD] = "wrong\n";
  fake_click(6, 25, 2);  // text row 6 is sheet row 2; column 25 lies in C
  fake_run_loop();
  ASSERT_EQ(fake_window.pastes.size(), 1u);
  EXPECT_EQ(fake_window.pastes[0], SELECTION_PRIMARY);
  EXPECT_EQ(cursor_row, 2);
  EXPECT_EQ(cursor_col, 2);
  EXPECT_EQ(fake_row(1), "Pasted 1 row, 2 columns at C2");
  EXPECT_EQ(value_at(2, 2), 8);
  EXPECT_EQ(value_at(2, 3), 9);
  EXPECT_EQ(fake_row(6), "2                             8.00      9.00");  // drawn at once
}

TEST_F(ClipboardKeysTest, RefusedPastesChangeNothing) {
  struct Case {
    const char *name;
    const char *setup;  // a command line run first, or ""
    std::string offered;
    int why;
    std::string message;
  };
  const Case cases[] = {
      {"a locked target", "lock B1", "x\ty\n", PASTE_OK, "Locked cells encountered. Nothing changed"},
      {"an open quote", "", "x,\"y\n", PASTE_OK, "Quoted field not closed (line 1 of the pasted text)"},
      {"no text at all", "", "", PASTE_OK, "Nothing to paste"},
      {"no owner", "", "", PASTE_NO_OWNER, "Nothing to paste"},
      {"no text target", "", "", PASTE_NO_TEXT, "The clipboard holds no text"},
      {"no answer", "", "", PASTE_NO_ANSWER, "No answer from the clipboard's owner"},
  };
  for (const Case &c : cases) {
    SetUp();
    if (*c.setup)
      run_line(c.setup);
    fake_window.offered[SELECTION_CLIPBOARD] = c.offered;
    fake_window.paste_why = c.why;
    int before = modified;
    fake_keys("jY");  // at A1, over A1:B1
    fake_run_loop();
    EXPECT_EQ(fake_row(1), c.message) << c.name;
    EXPECT_EQ(value_at(1, 0), 10) << c.name;
    EXPECT_EQ(cell_peek(1, 1) ? label_at(1, 1) : "", "") << c.name;
    EXPECT_EQ(modified, before) << c.name;
  }
}

}  // namespace

namespace {

// A terminal's paste comes as its own event: into cells from the cursor, or into the
// line being edited (its first line, control characters as blanks). Its undo is
// tested in the terminal (tests/tty).
TEST_F(ClipboardKeysTest, TheTerminalsPasteGoesIntoCellsOrTheLine) {
  WindowEvent paste{};
  paste.kind = EVENT_PASTE;

  fake_window.offered[SELECTION_CLIPBOARD] = "5\t6\n";
  fake_keys("jj");
  fake_window.events.push_back(paste);
  fake_run_loop();
  EXPECT_EQ(value_at(2, 0), 5);
  EXPECT_EQ(value_at(2, 1), 6);
  EXPECT_EQ(fake_row(1), "Pasted 1 row, 2 columns at A2");

  SetUp();
  fake_window.offered[SELECTION_CLIPBOARD] = "*2\t+1\nnot this";
  fake_keys("=4");
  fake_window.events.push_back(paste);
  fake_keys("\r");
  fake_run_loop();
  EXPECT_EQ(fake_window.pastes.size(), 1u);
  EXPECT_EQ(value_at(0, 0), 9);  // let A0 = 4*2 +1
}

}  // namespace

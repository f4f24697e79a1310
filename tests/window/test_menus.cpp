// The line menus over the fake window: the drawn menu row and help line, moving the
// highlight by keys and the pointer, choosing by initial, stepping back with ESC,
// and what the items leave on the command line and the message line.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"
#include "graphs/graphs.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "window_fixture.h"

namespace {

// The pointer cases further down depend on these widths. With two blanks after each label,
// Column/Row fills columns 7 to 16, Option begins at column 19 and Redo at column 60, so a changed
// label shifts the pixels those cases must use.
const char *const main_labels = "Range  Column/Row  Option  File  Graph  Matrix  Quit  Undo  Redo";

// A menu stays open only while the run that opened it lasts: each test queues all its
// events before one fake_run_loop.
struct MenuTest : ::testing::Test {
  void SetUp() override {
    // SetUp runs once per test, not once per case, so the tests that loop over cases repeat both
    // calls at the head of each round.
    reset_window_session();
    redraw_screen();
  }
};

// The text of row 1 drawn inverse: the highlighted label.
std::string highlighted() {
  // The blanks between labels are not drawn inverse, so the result is the bare label. Two labels
  // highlighted at once would come out joined and fail the comparison.
  std::string label;
  for (int c = 0; c < screen_cols; c++)
    if (fake_inverse_at(1, c))
      label += fake_window.text[1][c];
  return label;
}

TEST_F(MenuTest, SlashDrawsTheMainMenuWithTheFirstItemHighlighted) {
  fake_keys("/");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), main_labels);
  EXPECT_EQ(highlighted(), "Range");
  EXPECT_EQ(fake_row(2),
            "Erase  Value  Copy  Fill  Define  Undefine  Show  Sort  Lock  Unlock  Fmt");
}

// The help line of each main item that opens a menu is that menu's row, item by
// item in its order.
TEST_F(MenuTest, AMainHelpLineNamesItsMenusItemsInOrder) {
  const char *const names[] = {"Range", "Column/Row", "Option", "File", "Graph", "Matrix"};
  for (int i = 0; i < 6; i++) {
    reset_window_session();
    redraw_screen();
    fake_keys("/" + std::string(i, 'l'));
    fake_run_loop();
    ASSERT_EQ(highlighted(), names[i]);
    std::string help = fake_row(2);
    reset_window_session();
    redraw_screen();
    fake_keys("/" + std::string(i, 'l') + "\r");
    fake_run_loop();
    EXPECT_EQ(fake_row(1), help) << names[i];
  }
}

TEST_F(MenuTest, KeysMoveTheHighlight) {
  struct Case {
    const char *name;
    const char *keys;
    const char *label;
    const char *help;
  };
  const Case cases[] = {
      {"l steps right", "l", "Column/Row", "Insert  Append  Delete  Pull  Remove  Hide  Show  Format  Filter"},
      {"space steps left and wraps", " ", "Redo", "Redo the change last undone (U)"},
      {"j goes to the last", "j", "Redo", "Redo the change last undone (U)"},
      {"k goes to the first", "llk", "Range", nullptr},
      {"^F and ^B", "\x06\x06\x02", "Column/Row", nullptr},
  };
  for (const Case &c : cases) {
    reset_window_session();
    redraw_screen();
    fake_keys(std::string("/") + c.keys);
    fake_run_loop();
    EXPECT_EQ(highlighted(), c.label) << c.name;
    if (c.help) {
      EXPECT_EQ(fake_row(2), c.help) << c.name;
    }
  }
}

TEST_F(MenuTest, CursorKeysWithoutCharactersMoveItToo) {
  struct Case {
    const char *name;
    std::vector<int> keys;
    const char *label;
  };
  // The last two cases step right first, so that a key which wrongly reset the highlight to Range,
  // or moved it on, would show.
  const Case cases[] = {
      {"Left wraps to the last", {KEY_LEFT}, "Redo"},
      {"Right steps on", {KEY_RIGHT, KEY_RIGHT}, "Option"},
      {"Down goes to the last", {KEY_DOWN}, "Redo"},
      {"Up goes to the first", {KEY_RIGHT, KEY_UP}, "Range"},
      {"another key of the cursor block only redraws", {KEY_RIGHT, KEY_HOME}, "Column/Row"},
      {"a key without any meaning (Shift)", {KEY_RIGHT, KEY_NONE}, "Column/Row"},
  };
  for (const Case &c : cases) {
    reset_window_session();
    redraw_screen();
    fake_keys("/");
    // Sent with false, the key carries no character, so the menu has to go by the key code alone.
    for (int key : c.keys)
      fake_key(key, false);
    fake_run_loop();
    EXPECT_EQ(highlighted(), c.label) << c.name;
  }
}

TEST_F(MenuTest, TheItemsPrefillTheCommandLine) {
  struct Case {
    const char *name;
    const char *keys;
    const char *line;     // line_buf afterwards
    const char *message;  // row 1, or null when the menu leaves none
  };
  // In "/\r\r" the first RETURN opens the Range menu and the second takes its first item, Erase,
  // hence the same line as "/RE". The A in the Format line is the column of the cursor, which the
  // reset leaves at A0.
  const Case cases[] = {
      {"Range Erase", "/RE", "erase [range] ", nullptr},
      {"Range Copy", "/Rc", "copy [dest_range src_range] ", nullptr},
      {"File Get", "/FG", "get [\"source\"] \"", nullptr},
      {"File Merge", "/FM", "merge [\"source\"] \"", nullptr},
      {"Column/Row Format", "/CF", "format [for column] A ", "Current format is 10 2"},
      {"Option Set", "/OS", "set ", "Options: byrows, bycols, iterations=n, tblstyle=(0|tbl|latex|tex)"},
      {"RETURN chooses the highlighted one", "/\r\r", "erase [range] ", nullptr},
  };
  for (const Case &c : cases) {
    reset_window_session();
    redraw_screen();
    fake_keys(c.keys);
    fake_run_loop();
    EXPECT_EQ(std::string(line_buf), c.line) << c.name;
    // The edit position must be at the end of the prefilled text, so that what the user types next
    // continues it, for instance inside the quote that File Get leaves open.
    EXPECT_EQ(line_pos, (int)strlen(c.line)) << c.name;
    // A null message is a check too: row 1 must be blank, with no menu labels left on it.
    EXPECT_EQ(fake_row(1), c.message ? c.message : "") << c.name;
  }
}

TEST_F(MenuTest, TheRangeItemsStartASelectionThatMovingTheCursorFills) {
  fake_keys("/RE");
  fake_run_loop();
  EXPECT_EQ(fake_row(0), "i> erase [range] _");
  // Unlike an open menu, the prefilled line lasts from one run of the loop to the next. The
  // selection starts at the cursor, A0; one step down and one right make it A0:B1.
  fake_keys("\x0e\x06)");  // ^N ^F move the cursor, ) ends the selection
  fake_run_loop();
  EXPECT_EQ(fake_row(0), "i> erase [range] A0:B1)_");  // the ) is typed too
}

TEST_F(MenuTest, OptionTogglesReportTheirNewState) {
  fake_keys("/OA");
  fake_run_loop();
  EXPECT_EQ(autocalc, 0);
  EXPECT_EQ(fake_row(1), "Automatic recalculation disabled.");
  // No reset comes between the two halves: the second toggle has to start from the state the first
  // one left.
  fake_keys("/OA");
  fake_run_loop();
  EXPECT_EQ(autocalc, 1);
  EXPECT_EQ(fake_row(1), "Automatic recalculation enabled.");
}

TEST_F(MenuTest, EscapeInASubmenuReopensTheMainMenu) {
  fake_keys("/R\x1b");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), main_labels);
  EXPECT_EQ(highlighted(), "Range");
  reset_window_session();
  redraw_screen();
  // The first ESC goes from the submenu to the main menu and the second closes that. No line may
  // be open afterwards, so line_pos is -1.
  fake_keys("/R\x1b\x1b");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "");  // cancelled: rows 1 and 2 are cleared
  EXPECT_EQ(fake_row(2), "");
  EXPECT_EQ(line_pos, -1);
}

TEST_F(MenuTest, AnInitialWithoutAnItemRingsAndStays) {
  fake_keys("/z");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), main_labels);
  EXPECT_EQ(highlighted(), "Range");
}

TEST_F(MenuTest, ThePointerMovesTheHighlightOverTheMenuRow) {
  struct Case {
    const char *name;
    int x, y;
    const char *label;
  };
  // A label owns its pixels up to and including the right edge of its blanks: Option starts at
  // column 19, yet x = 19 * char_width still gives Column/Row. At y = 9 the highlight stays on
  // Range, while y = 10 already counts. Right of Redo, which ends at column 63, the last item is
  // taken.
  const Case cases[] = {
      {"over Option", 20 * char_width, char_height + char_height / 2, "Option"},
      {"the right edge of a label's blanks is still its own", 19 * char_width, char_height, "Column/Row"},
      {"one pixel right of it is the next", 19 * char_width + 1, char_height, "Option"},
      {"the top of row 0 does not count", 60 * char_width, 9, "Range"},
      {"right of the last label: the last item", 70 * char_width, 10, "Redo"},
      {"row 2 no longer counts", 20 * char_width, 2 * char_height + 1, "Range"},
  };
  for (const Case &c : cases) {
    reset_window_session();
    redraw_screen();
    fake_keys("/");
    fake_motion(c.x, c.y);
    fake_run_loop();
    EXPECT_EQ(highlighted(), c.label) << c.name;
  }
}

TEST_F(MenuTest, AClickChoosesTheHighlightedItemOrCancelsBelowTheRow) {
  fake_keys("/l");
  fake_click(1, 0);  // the item highlighted, wherever on the row
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "Insert  Append  Delete  Pull  Remove  Hide  Show  Format  Filter");
  reset_window_session();
  redraw_screen();
  fake_keys("/l");
  fake_click(1, 0);
  fake_click(5, 0);  // below the menu row: cancelled, the main menu again
  fake_run_loop();
  EXPECT_EQ(fake_row(1), main_labels);
}

TEST_F(MenuTest, TheMatrixMenuReachedFromTheMainMenu) {
  fake_keys("/M");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "Transpose  Addition  Subtraction  Multiplication  Invert");
  EXPECT_EQ(fake_row(2), "Transpose the matrix");
}

TEST_F(MenuTest, TheGraphMenusAreReachedFromTheMainMenu) {
  graph_settings_reset();
  fake_keys("/GT");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "Line  Bar  XY  Stack Bar  Pie");
  EXPECT_EQ(fake_row(2), "Represents each value with a point");
  reset_window_session();
  redraw_screen();
  // ESC goes up one level only. From the main menu the O would open Option; here it opens the
  // graph menu's own options, so row 1 tells which menu was reached. The O also ends the hex
  // escape; a letter from a to f would be read as part of it.
  fake_keys("/GT\x1bO");  // ESC steps back to the graph menu
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "Legend  Format  Titles  Grid  Scale");
}

}  // namespace

// The names of the undo steps that menu actions and the clipboard's pastes make, as
// u and U report them over the fake window, and which settings stay outside the
// history: each action is one step, undone back to the sheet as it was.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "files/files.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "graphs/graphs.h"
#include "session/session.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"
#include "window_fixture.h"

namespace {

// The database text of the whole sheet, options line and cursor included.
std::string sheet_text() {
  char *buf = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&buf, &size);
  write_database(out, 0, 0, table.alloc_rows - 1, table.alloc_cols - 1);
  fclose(out);
  std::string text(buf, size);
  free(buf);
  return text;
}

// A 2 x 2 block of numbers at A0:B1 and a formula in A2, with the history on.
struct UndoNamesTest : ::testing::Test {
  void SetUp() override {
    reset_window_session();
    run_line("let A0 = 1");
    run_line("let B0 = 2");
    run_line("let A1 = 3");
    run_line("let B1 = 4");
    run_line("let A2 = A0+B1");
    undo_enable(1);
    redraw_screen();
  }
  void TearDown() override { undo_enable(0); }
};

TEST_F(UndoNamesTest, EveryMenuActionAndPasteIsOneNamedStep) {
  struct Case {
    const char *name;
    const char *moves;      // cursor keys first, no step
    const char *keys;       // the action, ending where it has changed the sheet
    const char *clipboard;  // offered to Y, or null
    const char *step;       // the name after "Undid: " and "Redid: "
  };
  const Case cases[] = {
      {"Option Auto", "", "/OA", nullptr, "disable automatic recalculation"},
      {"Option Numeric", "", "/ON", nullptr, "enable numeric input"},
      {"Option Top", "", "/OT", nullptr, "disable top line"},
      {"Option Cell", "", "/OC", nullptr, "disable cell highlighting"},
      {"more options Pre-scale", "", "/OMP", nullptr, "enable prescale"},
      {"more options Ext-funcs", "", "/OME", nullptr, "enable external functions"},
      {"more options NL-action", "", "/OMN", nullptr, "set down row after new line"},
      {"more options limits", "jl", "/OMR", nullptr, "set row and column limits at B1"},
      {"Column/Row Insert of a row", "", "/CIR", nullptr, "insert 1 row"},
      {"Column/Row Delete with a count", "", "2/CDC", nullptr, "delete 2 columns"},
      {"Column/Row Remove", "jj", "/CRR", nullptr, "remove 1 row"},
      {"Column/Row Hide", "", "/Clllll\rC", nullptr, "hide 1 column"},
      {"Range Erase, its hint left out", "", "/REA0:B0\r", nullptr, "erase A0:B0"},
      {"Range Fill", "", "/RFC0:C3 5 1\r", nullptr, "fill C0:C3 5 1"},
      {"Range Define", "", "/RDtop\" A0\r", nullptr, "define \"top\" A0"},
      {"Matrix Transpose", "", "/MTD0:E1 A0:B1\r", nullptr, "transpose matrix into D0:E1"},
      {"Matrix Addition", "", "/MAA0:A1\rB0:B1\rD0:D1\r", nullptr, "add matrices into D0:D1"},
      {"Matrix Invert", "", "/MID0:E1 A0:B1\r", nullptr, "invert matrix into D0:E1"},
      {"Y pastes the clipboard", "jjl", "Y", "5,six\n7,8\n", "paste 2 rows, 2 columns at B2"},
  };
  for (const Case &c : cases) {
    SetUp();
    fake_keys(c.moves);
    fake_run_loop();
    std::string before = sheet_text();
    if (c.clipboard)
      fake_window.offered[SELECTION_CLIPBOARD] = c.clipboard;
    fake_keys(c.keys);
    fake_run_loop();
    std::string after = sheet_text();
    EXPECT_NE(after, before) << c.name;
    EXPECT_EQ(undo_recording, 0) << c.name << ": the action left its step open";
    EXPECT_EQ(undo_count(), 1) << c.name;
    fake_keys("u");
    fake_run_loop();
    EXPECT_EQ(fake_row(1), std::string("Undid: ") + c.step) << c.name;
    EXPECT_EQ(sheet_text(), before) << c.name;
    fake_keys("U");
    fake_run_loop();
    EXPECT_EQ(fake_row(1), std::string("Redid: ") + c.step) << c.name;
    EXPECT_EQ(sheet_text(), after) << c.name;
    TearDown();
  }
}

TEST_F(UndoNamesTest, TheMiddleButtonsPasteIsNamedLikeY) {
  fake_window.offered[SELECTION_PRIMARY] = "8\t9\n";
  fake_click(6, 25, 2);  // text row 6 is sheet row 2; column 25 lies in C
  fake_run_loop();
  ASSERT_EQ(fake_row(1), "Pasted 1 row, 2 columns at C2");
  fake_keys("u");  // the click opened no line: u is the undo key
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "Undid: paste 1 row, 2 columns at C2");
  EXPECT_EQ(cell_peek(2, 2) ? cell_peek(2, 2)->value : 0.0, 0.0);
}

// A step's name has one blank between words, whatever blanks the line had between
// the range a selection wrote and what was typed after it; a string keeps its own.
TEST_F(UndoNamesTest, StepNamesHaveOneBlankBetweenWords) {
  struct Case {
    const char *name;
    const char *keys;
    const char *step;
  };
  const Case cases[] = {
      {"a blank typed after the range of a selection", "lllrf\x0e\x0e\t 3 3\r",
       "fill D0:D2 3 3"},
      {"blanks typed between words", "\rlet  C0 =   5\r", "let C0 = 5"},
      {"a string keeps its blanks", "\rlabel C0 = \"a  b\"\r", "label C0 = \"a  b\""},
  };
  for (const Case &c : cases) {
    SetUp();
    fake_keys(c.keys);
    fake_run_loop();
    fake_keys("u");
    fake_run_loop();
    EXPECT_EQ(fake_row(1), std::string("Undid: ") + c.step) << c.name;
    TearDown();
  }
}

// A click that ends an edit enters the line as RETURN would: one step, undone by u.
TEST_F(UndoNamesTest, AnEntryEndedByAClickIsOneStep) {
  fake_keys("lll=5*2");
  fake_click(7, 25);
  fake_keys("u");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "Undid: let D0 = 5*2");
  EXPECT_EQ(cell_peek(0, 3), nullptr);
}

// Encryption changes only the way a file is written, autolabel only what a later
// define does, and the graph settings are never saved: none of them is a step.
TEST_F(UndoNamesTest, SettingsTheSavedSheetDoesNotCarryMakeNoStep) {
  struct Case {
    const char *name;
    const char *keys;
    int *option;  // the setting that changed, or null for the graph's
  };
  const Case cases[] = {
      {"Option Encrypt", "/OE", &encrypt_files},
      {"Option Auto-Label", "/Olllll\r", &autolabel},
      {"Graph Reset", "/GR", nullptr},
  };
  for (const Case &c : cases) {
    SetUp();
    int was = c.option ? *c.option : 0;
    fake_keys(c.keys);
    fake_run_loop();
    if (c.option) {
      EXPECT_NE(*c.option, was) << c.name;
    }
    EXPECT_EQ(undo_count(), 0) << c.name;
    fake_keys("u");
    fake_run_loop();
    EXPECT_EQ(fake_row(1), "Nothing to undo") << c.name;
    if (c.option)
      *c.option = was;
    TearDown();
  }
}

}  // namespace

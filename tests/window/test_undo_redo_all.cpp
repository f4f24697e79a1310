// Undo all, then redo all, through the keys: the sheet comes back as it was at the
// start and then as it was at the end, as database text. Each case is a sequence of
// actions that once lost cells or rebound references on the way back (row and
// column inserts with pulls, the matrix menu, removes, undo in the middle
// followed by new steps).
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "files/files.h"
#include "formula/lexer.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"
#include "window_fixture.h"

namespace {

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

// The keys that type a whole command line: g opens one, ESC 0 D empties it.
std::string typed(const std::string &line) { return "g\x1b" "0Di" + line + "\r"; }

// Numbers, formulas with "$", a sum over a name and labels; the cursor at B1.
void mixed_sheet() {
  const char *lines[] = {
      "let A0 = 1",          "let B0 = 2",          "let C0 = 3",        "let D0 = 4",
      "let A1 = 5",          "let B1 = $A$0+A1",    "let C1 = B1*2",     "let D1 = $B1-C$0",
      "let A2 = 7",          "let B2 = 8",          "label C2 = \"mid\"", "leftstring D2 = \"left\"",
      "let A3 = @sum(blk)",  "let B3 = A3+$B$2",    "let E0 = 9",        "let E1 = E0+A0",
      "let F0 = 11",         "let G1 = F0*2",       "let F9 = 12",       "let G8 = 13",
      "let A5 = 20",         "let C5 = A5+$C$0",    "rightstring E3 = \"r\"",
  };
  run_line("define \"blk\" A0:B2");
  for (const char *line : lines)
    run_line(line);
  cursor_row = 1;
  cursor_col = 1;
}

// A fresh session on the mixed sheet, the history on.
void start_session() {
  undo_enable(0);
  reset_window_session();
  mixed_sheet();
  undo_enable(1);
  redraw_screen();
  fake_run_loop();
}

struct UndoRedoAllTest : ::testing::Test {
  void TearDown() override { undo_enable(0); }
};

TEST_F(UndoRedoAllTest, UndoAllGivesTheStartAndRedoAllTheEnd) {
  struct Case {
    const char *name;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"transpose, insert and pulls, then a let in the opened columns",
       {"/MTF8:G9 A0:B1\r", "ic", "2pc", typed("let A11 = $A$0*2"), typed("erase A4:F4"),
        typed("goto C1"), "vr", "2u", typed("let F4 = A0+B1"), typed("let C1 = 84")}},
  };
  for (const Case &c : cases) {
    start_session();
    std::string start = sheet_text();
    for (const std::string &k : c.keys) {
      fake_keys(k.c_str());
      fake_run_loop();
    }
    std::string end = sheet_text();
    fake_keys("1000u");
    fake_run_loop();
    EXPECT_EQ(sheet_text(), start) << c.name;
    fake_keys("1000U");
    fake_run_loop();
    EXPECT_EQ(sheet_text(), end) << c.name;
  }
}

}  // namespace

// A redo whose recalculation does not settle: the message line names the step and
// then gives the warning (the warning alone told nothing of what was redone).
TEST_F(UndoRedoAllTest, TheStepIsNamedBeforeTheRecalculationsWarning) {
  undo_enable(0);
  reset_window_session();
  run_line("let A1 = 5");
  run_line("let A2 = A1+1");  // once row 1 goes, it reads its own cell
  undo_enable(1);
  redraw_screen();
  fake_keys("jdr");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "Still changing after 9 iterations");
  fake_keys("u");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "Undid: delete 1 row");
  fake_keys("U");
  fake_run_loop();
  EXPECT_EQ(fake_row(1), "Redid: delete 1 row; Still changing after 9 iterations");
}

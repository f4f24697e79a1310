// The undo history's own behaviour: what makes a step and what does not, the
// names and messages, a merge and a count as one step, `modified` at the saved
// point, a replacing load ending the history, the bounds, a step that cannot be
// recorded, and values after undo and recalculation.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "fake_ui.h"
#include "files/files.h"
#include "formula/expr.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "session/session.h"
#include "sheet/range_names.h"
#include "sheet/undo.h"
#include "sheet/undo_step.h"
#include "sheet_builders.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

struct Undo : ::testing::Test {
  TempDir dir{"undo"};
  void SetUp() override {
    reset_sheet();
    undo_enable(1);
  }
  void TearDown() override {
    undo_enable(0);
    undo_max_steps = 1000;
    undo_max_bytes = size_t(64) << 20;
    undo_fail_allocs = 0;
  }
};

void run(const std::string &line) {
  type_line(line);
  recalc();
}

double value_at(int row, int col) {
  Cell *c = slot(row, col);
  return c ? c->value : 0.0;
}

TEST_F(Undo, OnlyChangesMakeSteps) {
  struct Case {
    const char *line;
    int steps;
  } cases[] = {
      {"let A0 = 1", 1},     {"goto B7", 0},          {"", 0},
      {"let A0 = ", 0},      {"label B1 = \"x\"", 1}, {"set !autocalc", 1},
      {"set !autocalc", 0},  {"define \"abc\" C3", 1}, {"define \"abc\" C4", 0},
      {"undefine C3", 1},    {"hide 4", 1},           {"show 4:4", 1},
      {"lock A0", 1},        {"recalc", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    int before = undo_count();
    run(c.line);
    EXPECT_EQ(undo_count() - before, c.steps);
    EXPECT_EQ(check_table_invariants(), "");
  }
}

TEST_F(Undo, KeysNameWhatTheyUndidAndSayWhenThereIsNothing) {
  // Each key starts with an empty message line, as in the command loop.
  auto key = [](void (*action)(int), int count) {
    message_shown = 0;
    action(count);
    return fake_ui_last_message();
  };
  EXPECT_EQ(key(undo_key, 1), "Nothing to undo");
  EXPECT_EQ(key(redo_key, 1), "Nothing to redo");
  EXPECT_EQ(fake_ui.bells, 2);
  run("let A0 = 5");
  run("let A1 = A0*2   ");
  EXPECT_EQ(key(undo_key, 1), "Undid: let A1 = A0*2");
  EXPECT_EQ(key(redo_key, 1), "Redid: let A1 = A0*2");
  EXPECT_EQ(key(undo_key, 5), "Undid 2 steps, the last: let A0 = 5");
  EXPECT_EQ(slot(0, 0), nullptr);
  undo_begin_step(nullptr);  // a key wrapped in a step: the undo ends it first
  EXPECT_EQ(key(redo_key, 1), "Redid: let A0 = 5");
  undo_end_step();
  EXPECT_EQ(undo_count(), 1);
  EXPECT_EQ(redo_count(), 1);
}

// A step is named by its line as typed: the end of the line and blanks before it,
// and the hints a menu leaves ("[range] "), are not part of the name; a hint's
// brackets inside a string are. The name keeps at most 47 characters.
TEST_F(Undo, AStepIsNamedByItsLineWithoutTheMenusHints) {
  struct Case {
    const char *line;
    const char *name;
  } cases[] = {
      {"let A0 = 1   ", "let A0 = 1"},
      {"erase [range] A0:B1", "erase A0:B1"},
      {"fill [range start inc] A0:A3 1 1", "fill A0:A3 1 1"},
      {"label A0 = \"[x] y\"", "label A0 = \"[x] y\""},
      {"label A0 = \"a\\\"[b]\"", "label A0 = \"a\\\"[b]\""},
      {"let A0 = 1234567890+1234567890+1234567890+1234567890",
       "let A0 = 1234567890+1234567890+1234567890+12345"},
      {"let A0 = 2", "let A0 = 2"},  // after a longer line in the same buffer
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    run(c.line);
    const char *name = undo_step();
    EXPECT_EQ(std::string(name ? name : "(none)"), c.name);
    redo_step();
  }
}

// A name that starts close to the end of line_buf is copied only as far as it goes.
TEST_F(Undo, ANameAtTheEndOfTheLineBufferIsReadNoFurther) {
  const char text[] = "fill B2:B2 7 0";
  memset(line_buf, 'x', size_t(line_buf_size));
  char *at = line_buf + line_buf_size - sizeof text;
  memcpy(at, text, sizeof text);
  undo_begin_step(at);
  assign_number(lookup_cell(2, 1), 7);
  undo_end_step();
  const char *name = undo_step();
  EXPECT_EQ(std::string(name ? name : "(none)"), text);
  EXPECT_EQ(slot(2, 1), nullptr);
}

// The database text of the used part of the table, as a save writes it.
std::string sheet_text() {
  char *data = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&data, &size);
  write_database(out, 0, 0, table.last_row, table.last_col);
  fclose(out);
  std::string s(data, size);
  free(data);
  return s;
}

// A "let" over a formula keeps the old tree itself as the before-image, or a copy
// of it where the cell keeps it (a string formula under a number, a refused
// formula): undo brings the sheet back, redo the new contents, and the step counts
// the tree's memory either way.
TEST_F(Undo, ALetOverAFormulaBringsTheFormulaBack) {
  struct Case {
    const char *name;
    const char *first, *second;  // a formula, then the line over it
  } cases[] = {
      {"a formula over a formula", "let A0 = B0+C0*2", "let A0 = B0-1"},
      {"a number over a formula", "let A0 = B0+C0*2", "let A0 = 5"},
      {"a number under a string formula", "label A0 = B0#\"x\"", "let A0 = 5"},
      {"a refused formula", "let A0 = B0+C0*2", "let A0 = B0#C0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    run("let B0 = 3");
    run("label C0 = \"y\"");
    run(c.first);
    std::string before = sheet_text();
    int steps = undo_count();
    size_t formula_bytes = expr_tree_size(slot(0, 0)->expr);
    run(c.second);
    std::string after = sheet_text();
    size_t bytes = undo_last_step_bytes();
    ASSERT_EQ(undo_count(), steps + 1);  // a refused formula changes the cell's error
    ASSERT_NE(undo_step(), nullptr);
    EXPECT_EQ(sheet_text(), before);
    EXPECT_GE(bytes, sizeof(UndoStep) + formula_bytes);
    redo_step();
    EXPECT_EQ(sheet_text(), after);
    while (undo_step()) {
    }
    EXPECT_EQ(sheet_text(), "# This data file was generated by the Zarn.\n"
                            "# You almost certainly shouldn't edit it.\n\ngoto A0\n");
    EXPECT_EQ(check_table_invariants(), "");
    TearDown();
  }
}

TEST_F(Undo, ANewChangeDropsTheRedoSteps) {
  run("let A0 = 1");
  run("let A0 = 2");
  undo_step();
  EXPECT_EQ(redo_count(), 1);
  run("goto C3");  // not a change: the redo step stays
  EXPECT_EQ(redo_count(), 1);
  run("let B0 = 3");
  EXPECT_EQ(redo_count(), 0);
  EXPECT_EQ(redo_step(), nullptr);
  EXPECT_EQ(value_at(0, 0), 1);
}

// One undo puts back everything the step changed, and recalculation gives the
// values from before.
TEST_F(Undo, DeletedRowsComeBackWithTheirReferencesNamesAndPullBuffer) {
  run("let A5 = 10");
  run("let A6 = 20");
  run("let B9 = A5+A6");
  run("define \"total\" B9");
  run("format A 12 3 0");
  run("hide 7");
  cursor_row = 2;
  run("erase A2:A2");  // something in the pull buffer
  Cell *a5 = slot(5, 0), *b9 = slot(9, 1);
  cursor_row = 5;
  undo_begin_step("delete 1 row");
  delete_rows(1);
  undo_end_step();
  recalc();
  EXPECT_EQ(formula_at(8, 1), "A5+A5");
  EXPECT_EQ(value_at(8, 1), 40);
  EXPECT_TRUE(table.row_is_hidden[6]);
  EXPECT_EQ(std::string(undo_step()), "delete 1 row");
  recalc();
  EXPECT_EQ(slot(5, 0), a5);
  EXPECT_EQ(slot(9, 1), b9);
  EXPECT_EQ(formula_at(9, 1), "A5+A6");
  EXPECT_EQ(value_at(9, 1), 30);
  EXPECT_EQ(find_range_name("total", 5, nullptr, nullptr)->range.first.cell, b9);
  EXPECT_TRUE(table.row_is_hidden[7]);
  EXPECT_FALSE(table.row_is_hidden[6]);
  EXPECT_EQ(pull_count(), 1);
  EXPECT_EQ(pull_buffer_newest()->row, 2);
  EXPECT_EQ(cursor_row, 5);
  EXPECT_EQ(check_table_invariants(), "");
}

TEST_F(Undo, ACountAndAMergeAreOneStepEach) {
  run("let A0 = 1");
  run("let B0 = 2");
  cursor_row = 0;
  undo_begin_step("append row");
  for (int i = 0; i < 5; i++)
    append_row();
  undo_end_step();
  EXPECT_EQ(undo_count(), 3);
  EXPECT_NE(slot(5, 1), nullptr);
  undo_step();
  EXPECT_EQ(table.last_row, 0);
  EXPECT_EQ(slot(1, 0), nullptr);

  std::string file = dir / "part";
  write_file(file, "let C0 = 7\nlet C1 = C0*2\ndefine \"part\" C0:C1\nformat C 14 2 0\n");
  run("merge \"" + file + "\"");
  EXPECT_EQ(undo_count(), 3);
  EXPECT_EQ(value_at(1, 2), 14);
  undo_step();
  EXPECT_EQ(slot(0, 2), nullptr);
  EXPECT_FALSE(any_range_names());
  EXPECT_EQ(table.col_width[2], DEFAULT_COL_WIDTH);
  EXPECT_EQ(check_table_invariants(), "");
}

TEST_F(Undo, UndoingBackToTheSaveLeavesTheSheetUnmodified) {
  run("let A0 = 1");
  run("put \"" + dir / "s" + "\"");
  EXPECT_EQ(modified, 0);
  run("let A0 = 2");
  run("let A1 = 3");
  EXPECT_NE(modified, 0);
  undo_step();
  EXPECT_NE(modified, 0);
  undo_step();
  EXPECT_EQ(modified, 0);
  undo_step();
  EXPECT_NE(modified, 0);
  redo_step();
  EXPECT_EQ(modified, 0);
  run("let B5 = 1");  // drops the two undone steps; the saved point stays below
  undo_step();
  EXPECT_EQ(modified, 0);
  undo_step();
  run("let C0 = 9");  // a new branch: the saved state can no longer be reached
  undo_step();
  EXPECT_NE(modified, 0);
}

TEST_F(Undo, AReplacingLoadEndsTheHistory) {
  run("let A0 = 1");
  std::string file = dir / "other";
  write_file(file, "let B0 = 4\n");
  run("put \"" + dir / "first" + "\"");  // nothing unsaved: the load asks nothing
  run("get \"" + file + "\"");
  EXPECT_EQ(undo_count(), 0);
  EXPECT_EQ(value_at(0, 1), 4);
  EXPECT_EQ(undo_step(), nullptr);
  run("let B1 = B0+1");
  EXPECT_EQ(undo_count(), 1);
  undo_step();
  EXPECT_EQ(modified, 0);
  EXPECT_EQ(value_at(0, 1), 4);
  EXPECT_EQ(check_table_invariants(), "");
}

TEST_F(Undo, TheOldestStepsGoBeyondTheBounds) {
  undo_max_steps = 5;
  for (int i = 0; i < 8; i++)
    run("let A" + std::to_string(i) + " = " + std::to_string(i + 1));
  EXPECT_EQ(undo_count(), 5);
  while (undo_step()) {
  }
  EXPECT_EQ(value_at(2, 0), 3);  // steps 0..2 were dropped and stay done
  EXPECT_EQ(slot(3, 0), nullptr);

  undo_max_steps = 1000;
  undo_max_bytes = 1;  // no room at all: only the newest step is kept
  run("let B0 = 1");
  run("let B1 = 1");
  EXPECT_EQ(undo_count(), 1);
  EXPECT_GT(undo_history_bytes(), 0u);
  EXPECT_EQ(undo_history_bytes(), undo_last_step_bytes());
}

TEST_F(Undo, AStepThatCannotBeRecordedIsMadeAndSaysSo) {
  run("let A0 = 1");
  run("let A1 = 2");
  cursor_row = 0;
  undo_fail_allocs = 1000;
  undo_begin_step("delete 1 row");
  delete_rows(1);
  undo_end_step();
  undo_fail_allocs = 0;
  EXPECT_EQ(fake_ui.messages.back(),
            "Not enough memory to keep this change for undo: it is made, but cannot be undone");
  EXPECT_EQ(value_at(0, 0), 2);
  EXPECT_EQ(undo_count(), 0);
  EXPECT_EQ(check_table_invariants(), "");
  run("let B0 = 5");  // the history starts again
  EXPECT_EQ(undo_count(), 1);
}

TEST_F(Undo, OptionsAndColumnsComeBack) {
  run("set bycols iterations = 4 !autocalc");
  run("format B 20 4 1");
  run("let C0 = 1");
  cursor_col = 1;
  undo_begin_step("delete 1 column");
  remove_cols(1, 1);
  undo_end_step();
  EXPECT_EQ(table.col_width[1], DEFAULT_COL_WIDTH);
  undo_step();
  EXPECT_EQ(table.col_width[1], 20);
  EXPECT_EQ(table.col_format[1], 1);
  EXPECT_EQ(value_at(0, 2), 1);
  undo_step();
  undo_step();
  undo_step();
  EXPECT_EQ(calc_order, 2);
  EXPECT_EQ(iterations, 10);
  EXPECT_EQ(autocalc, 1);
  redo_step();
  EXPECT_EQ(calc_order, 1);
  EXPECT_EQ(iterations, 4);
  EXPECT_EQ(autocalc, 0);
}

}  // namespace

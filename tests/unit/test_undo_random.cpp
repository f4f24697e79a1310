// The undo history against random work: from a random sheet, thousands of random
// steps of every kind (statements, row/column/range commands with counts, merges),
// then everything undone and redone, and undo, redo and new steps interleaved
// against a model of the states. The state compared holds what the database text
// holds, exactly, plus the pull buffer, and the cursor as the step found or left it
// (the database text itself is compared at both ends); the table invariants are
// checked after every step, every undo and every redo.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include "database_text.h"
#include "fake_ui.h"
#include "files/files.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "session/session.h"
#include "sheet/range_names.h"
#include "sheet/undo.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

constexpr int AREA_ROWS = 24, AREA_COLS = 9;  // where the commands mostly act

// --- the state compared ---

std::string at(const CellRef &r) {
  return std::to_string(r.cell->row) + "," + std::to_string(r.cell->col) + "/" + std::to_string(r.flags);
}

std::string expr_shape(const ExprNode *e) {
  if (!e)
    return "";
  if (is_range_op(e->op))
    return std::to_string(e->op) + "(" + at(expr_range(e).first) + ":" + at(expr_range(e).second) + ")";
  switch (e->op) {
    case OP_REF: return at(expr_ref(e));
    case OP_NUMBER: return std::to_string(e->e.k);
    case OP_STRING: return std::string("\"") + (e->e.s ? e->e.s : "") + "\"";
    default:
      return std::to_string(e->op) + "(" + expr_shape(expr_left(e)) + ";" + expr_shape(expr_right(e)) + ")";
  }
}

// The pull buffer in order: a later pull must insert exactly what it held. The
// value of a formula and the label of a string formula are its last result, which
// the recalculation after a pull makes anew.
std::string pull_text() {
  std::string s;
  for (int i = pull_buffer.n - 1; i >= 0; i--) {
    const Cell *p = pull_buffer.cells[i];
    s += std::to_string(p->row) + "," + std::to_string(p->col) + " " +
         std::to_string(p->flags & ~CELL_CHANGED) + " " + (p->expr ? "=" : std::to_string(p->value)) + " " +
         (p->label && !(p->flags & CELL_STREXPR) ? p->label : "-") + " " + (cell_format(p) ? cell_format(p) : "-") + " " +
         expr_shape(p->expr) + "\n";
  }
  return s;
}

// The database text of the whole table, as a save writes it.
std::string database_text() {
  char *data = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&data, &size);
  write_database(out, 0, 0, table.alloc_rows - 1, table.last_col + 2);
  fclose(out);
  std::string s(data, size);
  free(data);
  s.erase(s.rfind("goto "));  // the cursor is compared on its own
  return s;
}

// Whether a cell holds nothing a save or a pull would keep (reads make such cells).
bool cell_blank(const Cell *c) {
  return !c->label && !c->expr && !cell_format(c) && c->value == 0.0 &&
         !(c->flags & (CELL_VALID | CELL_STREXPR | CELL_LOCKED));
}

// Everything the database text holds, exactly (numbers as hexadecimal floating
// point, flags as bits), and cheaper to make after each of thousands of steps.
std::string sheet_state() {
  std::string s;
  char buf[64];
  for (int r = 0; r <= table.last_row; r++)
    for (int c = 0; c <= table.last_col; c++) {
      const Cell *p = cell_peek(r, c);
      if (!p || cell_blank(p))
        continue;
      snprintf(buf, sizeof buf, "%d,%d %x %a ", r, c, p->flags & ~CELL_CHANGED, p->expr ? 0.0 : p->value);
      s += buf;
      s += std::string(p->label && !(p->flags & CELL_STREXPR) ? p->label : "-") + " " +
           (cell_format(p) ? cell_format(p) : "-") + " " + expr_shape(p->expr) + "\n";
    }
  s += table_layout_text();
  for (const RangeName *n = range_names; n; n = n->next)
    s += std::string("name ") + n->name + " " + at(n->range.first) + ":" + at(n->range.second) + " " +
         std::to_string(n->is_range) + "\n";
  snprintf(buf, sizeof buf, "%d %d %d %d %d %d %d %d %d %d %d %d %a %d %d", autocalc, iterations,
           calc_order, numeric_mode, extfun, cell_cursor, show_top_line, tblstyle, craction,
           rowlimit, collimit, rndinfinity, prescale, title_rows, title_cols);
  return s + "options " + buf + " " + (mdir ? mdir : "-") + "\n-- pull\n" + pull_text();
}

// --- random work ---

struct Cursor {
  int row, col;
  bool operator==(const Cursor &) const = default;
};
Cursor cursor_now() { return {cursor_row, cursor_col}; }

// One state of the sheet and the step that led to it: where its cursor was when it
// began (undo puts it back there) and when it ended (redo does).
struct State {
  std::string text;
  Cursor before, after;
  std::string step;  // what led here, for the failure messages
};

struct Work {
  std::mt19937 rng;
  Cursor began;      // the cursor when the last step began
  std::string what;  // and what it was
  std::vector<std::string> merge_files;
  explicit Work(unsigned seed) : rng(seed) {}
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  std::string cell() { return std::string(column_name(pick(0, AREA_COLS))) + std::to_string(pick(0, AREA_ROWS)); }
  std::string fixed_cell() {
    int f = pick(0, 3);
    return std::string(f & 1 ? "$" : "") + column_name(pick(0, AREA_COLS)) + (f & 2 ? "$" : "") +
           std::to_string(pick(0, AREA_ROWS));
  }
  std::string range() { return cell() + ":" + cell(); }
  std::string col() { return column_name(pick(0, AREA_COLS)); }
  std::string formula() {
    switch (pick(0, 4)) {
      case 0: return std::to_string(pick(-99, 99));
      case 1: return fixed_cell() + "+" + fixed_cell();
      case 2: return "@sum(" + fixed_cell() + ":" + fixed_cell() + ")";
      case 3: return "@avg(" + range() + ")*" + std::to_string(pick(1, 5));
      default: return "(" + cell() + "-" + std::to_string(pick(0, 9)) + ")/2";
    }
  }
  void place_cursor() {
    cursor_row = pick(0, AREA_ROWS);
    cursor_col = pick(0, AREA_COLS);
    anchor_row = pick(0, AREA_ROWS);
    anchor_col = pick(0, AREA_COLS);
  }
  std::string statement();
  std::string command();
  void step();
};

const char *const NAMES[] = {"abc", "total", "rate", "Sum_1"};
const char *const SET_OPTIONS[] = {"!autocalc", "autocalc", "bycols", "byrows", "iterations = 7",
                                   "iterations = 10", "numeric", "!numeric", "rndinfinity",
                                   "!rndinfinity", "craction = 1", "rowlimit = 12", "!toprow"};

std::string Work::statement() {
  switch (pick(0, 21)) {
    case 0:
    case 1: return "let " + cell() + " = " + formula();
    case 2: return "label " + cell() + " = \"w" + std::to_string(pick(0, 9)) + "\"";
    case 3: return "leftstring " + cell() + " = \"left\"";
    case 4: return "rightstring " + cell() + " = @upper(" + cell() + ")";
    case 5: return "fmt " + range() + (pick(0, 2) ? " \"0.0\"" : " \"\"");
    case 6: return "format " + col() + (pick(0, 1) ? ":" + col() : "") + " " + std::to_string(pick(3, 14)) +
                   " " + std::to_string(pick(0, 3)) + " " + std::to_string(pick(0, 3));
    case 7: return pick(0, 1) ? "hide " + col() : "hide " + std::to_string(pick(0, AREA_ROWS));
    case 8: return pick(0, 1) ? "show " + col() + ":" + col()
                              : "show " + std::to_string(pick(0, 5)) + ":" + std::to_string(pick(5, AREA_ROWS));
    case 9: return "copy " + range() + " " + (pick(0, 1) ? cell() : range());
    case 10: return "erase " + range();
    case 11: return "value " + range();
    case 12: return "fill " + range() + " " + std::to_string(pick(-5, 5)) + " " + std::to_string(pick(0, 3));
    case 13: return (pick(0, 2) ? "lock " : "unlock ") + range();
    case 14: return std::string("define \"") + NAMES[pick(0, 3)] + "\" " + (pick(0, 1) ? cell() : range());
    case 15: return "undefine " + (pick(0, 1) ? cell() : range());
    case 16: return std::string("set ") + SET_OPTIONS[pick(0, 12)];
    case 17: return "sort " + range() + (pick(0, 1) ? " \"A desc, C\"" : " \"B\"");
    case 18: return "filter " + range() + " \"" + cell() + ">" + std::to_string(pick(0, 9)) + "\"";
    case 19: return std::string("replace ") + (pick(0, 1) ? "formulas " : "") + "\"w" +
                    std::to_string(pick(0, 9)) + "\" \"" + (pick(0, 1) ? "A" : "") + "\"";
    case 20: return "set titlerows = " + std::to_string(pick(0, 3)) + " titlecols = " + std::to_string(pick(0, 2));
    default: return "merge \"" + merge_files[pick(0, int(merge_files.size()) - 1)] + "\"";
  }
}

// A key or menu command at the cursor, with a count.
// Inserts, appends and pulls grow the sheet; past these bounds they give way to
// deletes (formulas that point far keep cells there, so a delete may not shrink it).
constexpr int MOST_ROWS = 60, MOST_COLS = 18;

std::string Work::command() {
  int n = pick(1, 3);
  std::string count = " " + std::to_string(n);
  int kind = pick(0, 11);
  if (table.last_row > MOST_ROWS && (kind == 0 || kind == 2 || kind == 4))
    kind = 1;
  if (table.last_col > MOST_COLS && (kind == 3 || kind == 5 || kind == 6))
    kind = 7;
  switch (kind) {
    case 0: insert_rows(n); return "insert rows" + count;
    case 1: delete_rows(n); return "delete rows" + count;
    case 2: for (int i = 0; i < n; i++) append_row(); return "append row" + count;
    case 3: for (int i = 0; i < n; i++) append_col(); return "append col" + count;
    case 4: for (int i = 0; i < n; i++) pull_rows(); return "pull rows" + count;
    case 5: for (int i = 0; i < n; i++) pull_cols(); return "pull cols" + count;
    case 6: make_col_gaps(cursor_col, n); return "insert cols" + count;
    case 7: remove_cols(cursor_col, n); return "delete cols" + count;
    case 8: hide_rows(n); return "hide rows" + count;
    case 9: hide_cols(n); return "hide cols" + count;
    case 10:
      valueize_range(cursor_row, 0, cursor_row + n - 1, table.last_col);
      modified = 1;
      return "remove rows" + count;
    default:
      format_cols(cursor_col, cursor_col + n - 1, pick(4, 12), pick(0, 3), pick(0, 2));
      return "format cols" + count;
  }
}

void Work::step() {
  place_cursor();
  began = cursor_now();
  if (pick(0, 2) == 0) {
    undo_begin_step("command");
    what = command();
    undo_end_step();
  } else {
    what = statement();
    type_line(what);
  }
  if (autocalc)
    recalc();
}

// A random start: numbers, labels, formulas, a name, a hidden row, a wide column.
void random_sheet(Work &w) {
  for (int i = 0; i < 60; i++)
    type_line((w.pick(0, 3) ? "let " + w.cell() + " = " + w.formula() : "label " + w.cell() + " = \"s\""));
  type_line("define \"start\" " + w.range());
  type_line("hide 3");
  type_line("format B 14 3 0");
  type_line("lock " + w.cell());
  recalc();
  cursor_row = cursor_col = 0;
  modified = 0;
}

void write_merge_files(Work &w, const TempDir &dir) {
  for (int f = 0; f < 3; f++) {
    std::string text;
    for (int i = 0; i < 6; i++)
      text += "let " + w.cell() + " = " + w.formula() + "\n";
    text += std::string("define \"") + (f == 0 ? "merged" : NAMES[f]) + "\" " + w.range() + "\n";
    text += "format " + w.col() + " 9 1 0\nhide " + std::to_string(w.pick(0, 20)) + "\n";
    std::string path = dir / ("m" + std::to_string(f));
    write_file(path, text);
    w.merge_files.push_back(path);
  }
}

struct UndoRandom : ::testing::TestWithParam<unsigned> {
  TempDir dir{"undo"};
  void SetUp() override {
    reset_sheet();
    undo_max_steps = 1 << 20;
    undo_max_bytes = size_t(1) << 34;
  }
  void TearDown() override {
    undo_enable(0);
    undo_max_steps = 1000;
    undo_max_bytes = size_t(64) << 20;
  }
};

// The first line where two states differ, with its neighbours.
std::string state_difference(const std::string &got, const std::string &want) {
  if (got == want)
    return "";
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i])
    i++;
  size_t from = got.rfind('\n', i ? i - 1 : 0);
  from = from == std::string::npos ? 0 : from + 1;
  return "got:  ..." + got.substr(from, 160) + "\nwant: ..." + want.substr(from, 160);
}

void expect_invariants(const std::string &when) {
  std::string fault = check_table_invariants();
  ASSERT_EQ(fault, "") << when;
}

TEST_P(UndoRandom, UndoingEverythingGivesTheStartAndRedoingGivesTheEnd) {
  Work w(GetParam());
  write_merge_files(w, dir);
  random_sheet(w);
  undo_enable(1);
  std::vector<State> states = {{sheet_state(), cursor_now(), cursor_now(), "start"}};
  std::string start = sheet_state(), start_text = database_text();
  constexpr int STEPS = 10000;
  for (int i = 0; i < STEPS; i++) {
    int before = undo_count();
    w.step();
    std::string now = sheet_state();
    expect_invariants("after step " + std::to_string(i));
    if (undo_count() > before)
      states.push_back({now, w.began, cursor_now(), w.what + " at " + std::to_string(w.began.row) + "," + std::to_string(w.began.col)});
    else  // nothing recorded: nothing may have changed
      ASSERT_EQ(state_difference(now, states.back().text), "") << "step " << i << " changed the sheet unrecorded";
  }
  std::string end = sheet_state(), end_text = database_text();
  ASSERT_EQ(size_t(undo_count()) + 1, states.size());
  for (int i = int(states.size()) - 2; i >= 0; i--) {
    ASSERT_NE(undo_step(), nullptr);
    expect_invariants("after undo to state " + std::to_string(i));
    ASSERT_EQ(state_difference(sheet_state(), states[i].text), "") << "undo to state " << i << " of " << states[i + 1].step;
    ASSERT_EQ(cursor_now(), states[i + 1].before) << "undo to state " << i << " of " << states[i + 1].step;
  }
  EXPECT_EQ(undo_step(), nullptr);
  EXPECT_EQ(sheet_state(), start);
  EXPECT_EQ(state_difference(database_text(), start_text), "");
  EXPECT_EQ(modified, 0);
  for (size_t i = 1; i < states.size(); i++) {
    ASSERT_NE(redo_step(), nullptr);
    expect_invariants("after redo to state " + std::to_string(i));
    ASSERT_EQ(state_difference(sheet_state(), states[i].text), "") << "redo to state " << i << " of " << states[i].step;
    ASSERT_EQ(cursor_now(), states[i].after) << "redo to state " << i << " of " << states[i].step;
  }
  EXPECT_EQ(redo_step(), nullptr);
  EXPECT_EQ(sheet_state(), end);
  EXPECT_EQ(state_difference(database_text(), end_text), "");
}

TEST_P(UndoRandom, InterleavedUndoRedoAndNewStepsFollowTheModel) {
  Work w(GetParam() * 7 + 1);
  write_merge_files(w, dir);
  random_sheet(w);
  undo_enable(1);
  // The model: every state from the oldest, and which of them is current.
  std::vector<State> model = {{sheet_state(), cursor_now(), cursor_now(), "start"}};
  size_t at = 0;
  for (int i = 0; i < 4000; i++) {
    int what = w.pick(0, 9);
    if (what < 3) {
      const char *name = undo_step();
      ASSERT_EQ(name != nullptr, at > 0) << "operation " << i;
      if (name) {
        ASSERT_EQ(cursor_now(), model[at--].before) << "operation " << i;
      }
    } else if (what < 5) {
      const char *name = redo_step();
      ASSERT_EQ(name != nullptr, at + 1 < model.size()) << "operation " << i;
      if (name) {
        ASSERT_EQ(cursor_now(), model[++at].after) << "operation " << i;
      }
    } else {
      int before = undo_count();
      w.step();
      if (undo_count() > before || redo_count() == 0) {
        model.resize(at + 1);
        if (undo_count() > before) {
          model.push_back({sheet_state(), w.began, cursor_now(), w.what});
          at++;
        }
      }
    }
    if (autocalc)
      recalc();
    expect_invariants("after operation " + std::to_string(i));
    ASSERT_EQ(undo_count(), int(at)) << "operation " << i;
    ASSERT_EQ(redo_count(), int(model.size() - 1 - at)) << "operation " << i;
    ASSERT_EQ(state_difference(sheet_state(), model[at].text), "") << "operation " << i;
  }
}

// Under the address sanitizer one seed takes minutes: that build runs the first only.
#if defined(__SANITIZE_ADDRESS__)
INSTANTIATE_TEST_SUITE_P(Seeds, UndoRandom, ::testing::Values(1u));
#else
INSTANTIATE_TEST_SUITE_P(Seeds, UndoRandom, ::testing::Values(1u, 20261225u, 777u));
#endif

}  // namespace

// The recalculation that evaluates only what changed against the full sweeps:
// random sheets (every kind of function, ranges, names, references forwards and
// backwards, cycles, strings, errors, hidden and locked cells) go through random
// edits, structural changes, loads and matrix operations in both modes, and after
// every step the two must agree on every cell (value bit for bit, label, error
// state, flags), on the number of sweeps, the position functions' state and every
// message. (@now is left out: the two runs happen at different times.)
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "fake_ui.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "formula/recalc_index.h"
#include "matrix/matrix.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

// --- random lines ---

enum { SHEET_ROWS = 12, SHEET_COLS = 6 };
// The first row of the random sheets: 0, or far down to cross row 32768 or to lie
// near the table's last row. The merged file and the matrix operations stay at
// the top.
int row_base = 0;

struct Rng {
  std::mt19937 gen;
  unsigned operator()(unsigned n) { return gen() % n; }
  template <size_t N>
  const char *pick(const char *const (&list)[N]) { return list[gen() % N]; }
};

std::string cell_text(Rng &rng) {
  std::string s;
  if (rng(6) == 0) s += "$";
  s += char('A' + rng(SHEET_COLS));
  if (rng(6) == 0) s += "$";
  if (rng(30) == 0)  // far down, in another part of the large ranges below
    return s + std::to_string(row_base + 600 + int(rng(2)));
  return s + std::to_string(row_base + int(rng(SHEET_ROWS)));
}

std::string range_text(Rng &rng) {
  if (rng(12) == 0) {  // more cells than the index keeps one by one
    struct { const char *first; int row1; const char *second; int row2; } large[] = {
        {"A", 0, ":F", 230}, {"C", 2, ":D", 700}, {"B", 300, ":C", 900}, {"$E$", 601, ":A", 4}};
    const auto &l = large[rng(4)];
    int top = MAX_TABLE_ROWS - 1 - row_base;  // a range cut at the table's last row
    return l.first + std::to_string(row_base + std::min(l.row1, top)) + l.second +
           std::to_string(row_base + std::min(l.row2, top));
  }
  if (rng(10) == 0)
    return "tot";      // a range name, when it is defined
  return cell_text(rng) + ":" + cell_text(rng);
}

const char *const CONSTANTS[] = {"0", "1", "-1", "2.5", "1e308", "\"\"", "\"abc\"", "\"%g\"", "\"b\"",
                                 "12", "-7", "86400", "3"};
const char *const OPERATORS[] = {"+", "-", "*", "/", "%", "^", "#", "<", ">", "<=", "!=", "=", "&", "|"};
const char *const ONE_ARG[] = {"@abs(", "@ceil(", "@exp(", "@floor(", "@ln(", "@sqrt(", "@sin(", "@rnd(",
                               "@hour(", "@month(", "@year(", "@date(", "@upper(", "@lower(", "@capital(",
                               "@ston(", "@coltoa(", "fixed("};
const char *const TWO_ARGS[] = {"@atan2(", "@pow(", "@round(", "@fmt(", "@eqs(", "@nval(", "@sval(",
                                "@max(", "@min(", "@ext("};
const char *const THREE_ARGS[] = {"@if(", "@pv(", "@fv(", "@pmt(", "@dts(", "@tts(", "@substr("};
const char *const RANGE_FUNCTIONS[] = {"@sum(", "@prod(", "@avg(", "@count(", "@stddev(", "@max(", "@min("};
const char *const BARE[] = {"@myrow", "@mycol", "@numiter", "@pi"};

std::string formula(Rng &rng, int depth) {
  if (depth <= 0 || rng(4) == 0)
    return rng(2) ? cell_text(rng) : rng.pick(CONSTANTS);
  int d = depth - 1;
  switch (rng(10)) {
  case 0: case 1: return formula(rng, d) + rng.pick(OPERATORS) + formula(rng, d);
  case 2: return "(" + formula(rng, d) + ")";
  case 3: return rng.pick(ONE_ARG) + formula(rng, d) + ")";
  case 4: return rng.pick(TWO_ARGS) + formula(rng, d) + "," + formula(rng, d) + ")";
  case 5: return rng.pick(THREE_ARGS) + formula(rng, d) + "," + formula(rng, d) + "," + formula(rng, d) + ")";
  case 6: return rng.pick(RANGE_FUNCTIONS) + range_text(rng) + ")";
  case 7: return rng.pick(BARE);
  case 8: {
    const char *const keyed[] = {"@index(", "@stindex(", "@lookup("};
    return rng.pick(keyed) + formula(rng, d) + "," + range_text(rng) + ")";
  }
  default: {
    const char *const keyed[] = {"@hlookup(", "@vlookup("};
    return rng.pick(keyed) + formula(rng, d) + "," + range_text(rng) + "," + formula(rng, d) + ")";
  }
  }
}

// --- steps ---

// A step is a command line, or (when line is empty) a row or column command at
// the cursor; after it the sheet is recalculated when autocalc is on, as the
// window's loop does.
struct Step {
  std::string line;
  int command, row, col, n;
};

enum { INSERT_ROWS, DELETE_ROWS, INSERT_COLS, DELETE_COLS, PULL_ROWS, PULL_COLS, APPEND_ROW, APPEND_COL,
       TRANSPOSE, INVERT, COMMANDS };

std::string random_line(Rng &rng, const std::string &merge_file) {
  std::string cell = cell_text(rng);
  switch (rng(40)) {
  case 0: return "copy " + range_text(rng) + " " + range_text(rng);
  case 1: return "erase " + range_text(rng);
  case 2: return "fill " + range_text(rng) + " " + std::to_string(rng(5)) + " " + std::to_string(rng(3));
  case 3: return (rng(2) ? "lock " : "unlock ") + range_text(rng);
  case 4: return "value " + range_text(rng);
  case 5: return "define \"tot\" " + range_text(rng);
  case 6: return "define \"one\" " + cell;
  case 7: return rng(2) ? "undefine " + range_text(rng) : "undefine " + cell;
  case 8: return rng(2) ? "set bycols" : "set byrows";
  case 9: return "set iterations = " + std::to_string(1 + rng(12));
  case 10: return rng(2) ? "set rndinfinity" : "set !rndinfinity";
  case 11: return rng(2) ? "set autocalc" : "set !autocalc";
  case 12: return "merge \"" + merge_file + "\"";
  case 13: return std::string(rng(2) ? "hide " : "show ") + char('A' + rng(SHEET_COLS));
  case 14: return "let " + cell + " = " + std::to_string(rng(20));
  case 15: case 16: case 17: case 18: case 19:
    return std::string(rng.pick({"label ", "leftstring ", "rightstring "})) + cell + " = " + formula(rng, 3);
  default: return "let " + cell + " = " + formula(rng, 3);
  }
}

std::vector<Step> random_steps(unsigned seed, int count, const std::string &merge_file) {
  Rng rng{std::mt19937(seed)};
  std::vector<Step> steps;
  for (int i = 0; i < count; i++) {
    Step s{"", 0, row_base + int(rng(SHEET_ROWS)), int(rng(SHEET_COLS)), int(1 + rng(2))};
    if (rng(8) == 0)
      s.command = int(rng(COMMANDS));
    else
      s.line = random_line(rng, merge_file);
    steps.push_back(s);
  }
  return steps;
}

void run_command(const Step &s) {
  cursor_row = s.row;
  cursor_col = s.col;
  switch (s.command) {
  case INSERT_ROWS: insert_rows(s.n); break;
  case DELETE_ROWS: delete_rows(s.n); break;
  case INSERT_COLS: make_col_gaps(s.col, s.n); break;
  case DELETE_COLS: remove_cols(s.col, s.n); break;
  case PULL_ROWS: pull_rows(); break;
  case PULL_COLS: pull_cols(); break;
  case APPEND_ROW: append_row(); break;
  case APPEND_COL: append_col(); break;
  case TRANSPOSE:
    fake_ui.prompt_answers.push_back(s.n == 1 ? "D0:E2 A0:C1" : "B3:C4 B2:C3");
    matrix_transpose();
    break;
  default:
    fake_ui.prompt_answers.push_back(s.n == 1 ? "D0:E1 A0:B1" : "E6:F7 B5:C6");
    matrix_invert();
    break;
  }
}

// --- what both modes must agree on ---

std::string cell_state(const Cell *cell) {
  char buf[128];
  snprintf(buf, sizeof buf, "%a f%x e%d ", cell->value, cell->flags, cell->error);
  return buf + std::string(cell->label ? cell->label : "(none)");
}

std::string sheet_state(int recalc_result) {
  std::string s = "numiter " + std::to_string(numiter) + " recalc " + std::to_string(recalc_result) +
                  " position " + std::to_string(my_row) + "," + std::to_string(my_col) + " extent " +
                  std::to_string(table.last_row) + "," + std::to_string(table.last_col) + " changed " +
                  std::to_string(changed_count) + "\n";
  // The top (the merged file, the matrices) and the random sheet's rows.
  for (int r = 0; r <= table.last_row; r = r == 40 && row_base > 40 ? row_base : r + 1)
    for (int c = 0; c <= table.last_col; c++)
      if (const Cell *cell = cell_peek(r, c))
        s += std::string(column_name(c)) + std::to_string(r) + " " + cell_state(cell) + "\n";
  for (const std::string &m : fake_ui.messages)
    s += "message: " + m + "\n";
  return s;
}

std::string run_step(const Step &s) {
  fake_ui.messages.clear();
  if (s.line.empty()) {
    run_command(s);
  } else {
    snprintf(line_buf, LINE_BUF_SIZE, "%s", s.line.c_str());
    line_pos = 0;
    parse_line();
    line_pos = -1;
  }
  int result = -1;
  if (autocalc && changed_count) {
    result = recalc();
    changed_count = 0;
  }
  return sheet_state(result);
}

std::string step_text(const Step &s) {
  if (!s.line.empty())
    return s.line;
  return "command " + std::to_string(s.command) + " at " + column_name(s.col) + std::to_string(s.row) +
         " n " + std::to_string(s.n);
}

class RecalcAgreement : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    merge_file = dir / "merge.zarn";
    write_file(merge_file, "let B3 = A1+C2\nlabel D1 = \"m\"#D2\nlet E4 = @sum(A0:B5)\nlet A7 = 5\n");
  }
  void TearDown() override {
    reset_sheet();
    recalc_full = 1;
  }
  void start(int full) {
    reset_sheet();
    recalc_full = full;
    cursor_row = cursor_col = 0;
    numiter = my_row = my_col = 0;
  }
  TempDir dir{"agreement"};
  std::string merge_file;
};

TEST_P(RecalcAgreement, BothModesGiveTheSameSheetAfterEveryStep) {
  std::vector<Step> steps = random_steps(GetParam(), 400, merge_file);
  std::vector<std::string> expected;
  start(1);
  for (const Step &s : steps)
    expected.push_back(run_step(s));
  start(0);
  for (size_t i = 0; i < steps.size(); i++) {
    std::string got = run_step(steps[i]);
    ASSERT_EQ(expected[i], got) << "step " << i << ": " << step_text(steps[i]);
  }

}

// With the undo history on: each step is one undo step, and now and then the
// last steps are undone or redone instead; the cells the history gives back must
// recalculate, changed-only, to what the full sweeps find.
TEST_P(RecalcAgreement, UndoAndRedoGiveTheSameSheetInBothModes) {
  std::vector<Step> steps = random_steps(GetParam() + 1000, 300, merge_file);
  std::mt19937 pick(GetParam());
  std::vector<int> kind;  // 0: the step, 1: undo, 2: redo, with a count of 1 to 3
  for (size_t i = 0; i < steps.size(); i++)
    kind.push_back(pick() % 4 == 0 ? int(1 + pick() % 2) : 0);
  auto run = [&](size_t i) {
    if (kind[i] == 0 && !steps[i].line.empty())
      return run_step(steps[i]);  // the line makes its own step
    fake_ui.messages.clear();
    if (kind[i] == 0) {
      undo_begin_step(nullptr);  // a command key's change is one step
      run_command(steps[i]);
      undo_end_step();
    } else if (kind[i] == 1) {
      undo_key(1 + int(i % 3));
    } else {
      redo_key(1 + int(i % 3));
    }
    int result = -1;
    if (autocalc && changed_count) {
      result = recalc();
      changed_count = 0;
    }
    return sheet_state(result);
  };
  std::vector<std::string> expected;
  start(1);
  undo_enable(1);
  for (size_t i = 0; i < steps.size(); i++)
    expected.push_back(run(i));
  start(0);
  undo_enable(1);
  for (size_t i = 0; i < steps.size(); i++) {
    std::string got = run(i);
    ASSERT_EQ(expected[i], got) << "step " << i << " (" << kind[i] << "): " << step_text(steps[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RecalcAgreement, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

// The random sheets far down: across row 32768, where rows left 16 bits, and at
// the table's last rows, where growth is refused.
TEST_F(RecalcAgreement, RandomSheetsAgreeAcrossRow32768AndNearTheLastRow) {
  struct { int base, steps; unsigned seed; } cases[] = {
      {32760, 300, 11}, {32768 - SHEET_ROWS / 2, 300, 12}, {MAX_TABLE_ROWS - 650, 12, 13}};
  for (const auto &c : cases) {
    row_base = c.base;
    std::vector<Step> steps = random_steps(c.seed, c.steps, merge_file);
    std::vector<std::string> expected;
    start(1);
    for (const Step &s : steps)
      expected.push_back(run_step(s));
    start(0);
    for (size_t i = 0; i < steps.size(); i++) {
      std::string got = run_step(steps[i]);
      ASSERT_EQ(expected[i], got) << "base " << c.base << " step " << i << ": " << step_text(steps[i]);
    }
  }
  row_base = 0;
}

// Sheets where skipping a formula would be easy to get wrong, each line followed
// by the recalculation; both modes must agree after every line.
TEST_F(RecalcAgreement, ScriptedSheetsAgree) {
  // Two chains of formulas, each read by the next: one row by row across the
  // row ends, one column by column; in either order one of them is visited place
  // after place. An error, a message, a lock and a second reader on the way.
  std::vector<std::string> chains;
  for (int i = 1; i < 150; i++)
    chains.push_back("let " + std::string(column_name(i % 30)) + std::to_string(i / 30) + " = " +
                     column_name((i - 1) % 30) + std::to_string((i - 1) / 30) + "+1");
  for (int i = 1; i < 140; i++)
    chains.push_back("let " + std::string(column_name(i / 70)) + std::to_string(10 + i % 70) + " = " +
                     column_name((i - 1) / 70) + std::to_string(10 + (i - 1) % 70) + "*1+1");
  for (const char *line : {"let A0 = 5", "let A10 = 2", "let K2 = J2+1/AE0", "let AE0 = 2", "let AE0 = 0",
                           "let A40 = A39+@dts(13,1,1990)", "let A10 = 3", "lock M3", "let A0 = 6",
                           "let N3 = M3+L3", "unlock M3", "set bycols", "let A0 = 7", "let A10 = 4",
                           "let AE0 = 1", "let A40 = A39+1", "let A10 = 5"})
    chains.push_back(line);
  struct Case {
    const char *name;
    std::vector<std::string> lines;
  } cases[] = {
      {"chains of single readers, by rows and by columns", chains},
      {"a string formula takes @myrow from the numeric formula before it",
       {"let B1 = 4", "label C1 = @coltoa(@mycol)#@fmt(\"%g\",@myrow)", "let A1 = B1+1", "let A1 = 3",
        "let D5 = B1*2", "set bycols", "let A0 = D5"}},
      {"a value reaches an earlier row one sweep later",
       {"let B1 = 1", "let A0 = A1", "let A1 = B1*2", "let B1 = 2", "let B1 = 3"}},
      {"a cycle runs to the limit, then one more change",
       {"let A1 = A2+1", "let A2 = A1+1", "set iterations = 3", "let A1 = A2+2", "let B0 = 1"}},
      {"an error cell and its readers, in and out of error",
       {"let F5 = 0", "let A0 = 1/F5", "let B0 = A0+1", "let F5 = 4", "let F5 = 0"}},
      {"messages of a formula come back in every sweep",
       {"let A0 = @dts(13,1,1990)+B0", "let B0 = 1", "let C0 = @index(1,A0:B1)", "let B0 = 2"}},
      {"a range sees a cell appear, change and go",
       {"let C0 = @sum(A0:B3)", "let A2 = 5", "let B3 = A2*2", "erase A2", "let A2 = 1"}},
      {"locked formulas keep their values until unlocked",
       {"let A0 = B0+1", "lock A0", "let B0 = 5", "unlock A0", "let B0 = 6"}},
      {"large ranges see changes at their edges and none beyond them",
       {"let A0 = @sum(B2:C700)", "let A1 = @sum(O255:Q800)", "let A2 = A0+A1", "let B2 = 1", "let C700 = 2",
        "let B1 = 4", "let D2 = 3", "let A700 = 1", "let B701 = 5", "let O255 = 1", "let Q800 = 2",
        "let O254 = 9", "let N300 = 9", "let R300 = 9", "let P801 = 9", "let P256 = 3", "set bycols",
        "let C2 = 8", "let Q255 = 4", "erase B2"}},
      {"cells put past the columns the index numbers, read by a range and a reference",
       {"let A0 = @sum(B1:BZ2)", "let B0 = A0+1", "let C1 = 2", "let J1 = 3", "let Q2 = 7", "let AZ2 = 5",
        "let BA1 = AZ2*2", "let A5 = Q2*2+BA1", "let CA3 = A5", "let BZ2 = 1", "let Q2 = 8"}},
      {"string cells follow their texts",
       {"label A0 = B0#\"x\"", "label B0 = \"y\"", "leftstring B0 = \"z\"", "let A1 = @eqs(A0,\"zx\")"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Step> steps;
    for (const std::string &line : c.lines)
      steps.push_back(Step{line, 0, 0, 0, 1});
    std::vector<std::string> expected;
    start(1);
    for (const Step &s : steps)
      expected.push_back(run_step(s));
    start(0);
    for (size_t i = 0; i < steps.size(); i++)
      ASSERT_EQ(expected[i], run_step(steps[i])) << "after " << steps[i].line;
  }
}

// Rows and columns opened across ranges and before formulas that read their own
// place: the shape of a range and such a formula's value change although no
// cell does, and the opened slots are read by the ranges across them.
TEST_F(RecalcAgreement, OpenedRowsAndColumnsAgree) {
  auto line = [](const char *text) { return Step{text, 0, 0, 0, 1}; };
  auto rows_at = [](int row, int n) { return Step{"", INSERT_ROWS, row, 0, n}; };
  auto cols_at = [](int col, int n) { return Step{"", INSERT_COLS, 0, col, n}; };
  struct Case {
    const char *name;
    std::vector<Step> steps;
  } cases[] = {
      // An opening changes no cell, so no recalculation follows it: each is
      // followed by a change elsewhere (F9), then by one inside.
      {"@index over a range across an opened row",
       {line("let A0 = 1"), line("let A1 = 2"), line("let A2 = 3"), line("let B0 = @index(2,A0:A2)"),
        rows_at(1, 1), line("let F9 = 1"), line("let A1 = 7"), rows_at(0, 2), line("let F9 = 2"),
        line("let A3 = 8")}},
      {"@index over a large range across opened rows",
       {line("let A0 = 1"), line("let A1 = 2"), line("let B0 = @index(2,A0:A1500)*@sum(A0:A1500)"),
        rows_at(1, 2), line("let F9 = 1"), line("let A2 = 5"), line("let A1 = 4")}},
      {"@myrow and @mycol follow their cell",
       {line("let C5 = @myrow*10+@mycol"), line("let D5 = C5+1"), rows_at(2, 1), line("let F9 = 1"),
        rows_at(9, 1), line("let F9 = 2"), line("set bycols"), cols_at(1, 2), line("let F9 = 3"), cols_at(7, 1),
        line("let F9 = 4")}},
      {"ranges across opened columns",
       {line("set bycols"), line("let A0 = 1"), line("let B0 = 2"), line("let C0 = 3"),
        line("let A1 = @index(2,A0:C0)"), line("let A2 = @index(1,2,B0:AZ30)+@count(A0:AZ30)"), cols_at(1, 1),
        line("let F9 = 1"), line("let B0 = 9"), cols_at(2, 3), line("let F9 = 2"), line("let C0 = 4")}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> expected;
    start(1);
    for (const Step &s : c.steps)
      expected.push_back(run_step(s));
    start(0);
    for (size_t i = 0; i < c.steps.size(); i++)
      ASSERT_EQ(expected[i], run_step(c.steps[i])) << "after " << step_text(c.steps[i]);
  }
}

// Deletes of rows and columns, copies and fills move the index with the cells
// instead of building it afresh: references and ranges into the deleted lines
// (re-resolved to the cells that come to their place), ranges across them, large
// ranges, formulas that read their own place, copies across the sweep order,
// fills, rows and columns opened across the sweep order, with edits between; at
// the top, across row 32768, at the table's last rows and at its last columns.
// The index is not built again in any of them (nor in the edit after an opening,
// which is what recalculates it).
TEST_F(RecalcAgreement, DeletesCopiesAndFillsFollowTheIndexInPlace) {
  auto rows_at = [](int row, int n) { return Step{"", DELETE_ROWS, row, 0, n}; };
  auto cols_at = [](int col, int n) { return Step{"", DELETE_COLS, 0, col, n}; };
  auto at = [](const char *col, int row) { return std::string(col) + std::to_string(row); };
  auto steps_from = [&](int b, const char *c0, const char *c1, const char *c2, const char *c3, const char *c4,
                        int first_col, bool large) {
    auto line = [](const std::string &text) { return Step{text, 0, 0, 0, 1}; };
    std::vector<Step> s;
    for (int i = 0; i < 6; i++)
      s.push_back(line("let " + at(c0, b + i) + " = " + std::to_string(i + 1)));
    s.push_back(line("let " + at(c1, b) + " = @sum(" + at(c0, b) + ":" + at(c0, b + 4) + ")"));
    s.push_back(line("let " + at(c2, b + 4) + " = @index(3," + at(c0, b) + ":" + at(c0, b + 5) + ")"));
    s.push_back(line("let " + at(c3, b + 2) + " = " + at(c0, b + 2) + "*2"));
    s.push_back(line("let " + at(c4, b + 3) + " = " + at(c3, b + 2) + "+" + at(c0, b + 5)));
    s.push_back(line("let " + at(c4, b + 1) + " = @myrow*100+@mycol+" + at(c2, b + 4)));
    s.push_back(line("let " + at(c1, b + 6) + " = " + at(c4, b + 3) + "-" + at(c1, b)));
    if (large)
      s.push_back(line("let " + at(c4, b + 7) + " = @sum(" + at(c0, b) + ":" + at(c3, b + 1200) + ")+" +
                       "@count(" + at(c1, b + 3) + ":" + at(c2, b + 900) + ")"));
    s.push_back(rows_at(b + 2, 1));  // the cell c3 reads, and one inside each range
    s.push_back(line("let " + at(c0, b + 2) + " = 10"));
    s.push_back(line("copy " + at(c1, b + 6) + ":" + at(c2, b + 6) + " " + at(c1, b + 1) + ":" + at(c2, b + 1)));
    s.push_back(line("fill " + at(c0, b) + ":" + at(c0, b + 3) + " 7 2"));
    s.push_back(cols_at(first_col + 3, 1));  // the column of c3, read by c4
    s.push_back(line("let " + at(c0, b + 1) + " = 4"));
    s.push_back(rows_at(b, 2));  // the first corners of the ranges
    s.push_back(line("let " + at(c0, b) + " = 3"));
    s.push_back(line("copy " + at(c2, b) + ":" + at(c3, b + 3) + " " + at(c0, b) + ":" + at(c1, b + 3)));
    s.push_back(Step{"", INSERT_COLS, 0, first_col + 1, 2});  // across the sweep: within each row
    s.push_back(line("let " + at(c0, b + 3) + " = 6"));
    s.push_back(line("set bycols"));
    s.push_back(line("let " + at(c0, b + 1) + " = 8"));
    s.push_back(Step{"", INSERT_ROWS, b + 1, 0, 1});  // within each column
    s.push_back(line("let " + at(c0, b) + " = 2"));
    s.push_back(cols_at(first_col, 2));
    s.push_back(line("fill " + at(c0, b) + ":" + at(c1, b + 2) + " 1 1"));
    s.push_back(rows_at(b + 1, 1));
    s.push_back(line("let " + at(c0, b + 1) + " = 9"));
    return s;
  };
  // A table of the most rows is slow to sweep in full: its first steps only.
  std::vector<Step> last_rows = steps_from(MAX_TABLE_ROWS - 8, "A", "B", "C", "D", "E", 0, false);
  last_rows.resize(16);
  struct Case {
    const char *name;
    int base;  // the first row, where the sheet state is read from
    std::vector<Step> steps;
  } cases[] = {
      {"at the top", 0, steps_from(0, "A", "B", "C", "D", "E", 0, true)},
      {"across row 32768", 32766, steps_from(32766, "A", "B", "C", "D", "E", 0, true)},
      {"at the last rows", MAX_TABLE_ROWS - 8, last_rows},
      {"at the last columns", 0, steps_from(3, "ZU", "ZV", "ZW", "ZX", "ZY", MAX_TABLE_COLS - 6, false)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    row_base = c.base;
    std::vector<std::string> expected;
    start(1);
    for (const Step &s : c.steps)
      expected.push_back(run_step(s));
    start(0);
    for (size_t i = 0; i < c.steps.size(); i++) {
      auto structural = [&](size_t k) {
        return c.steps[k].line.empty() || c.steps[k].line.compare(0, 4, "copy") == 0 ||
               c.steps[k].line.compare(0, 4, "fill") == 0;
      };
      bool in_place = structural(i) || (i > 0 && c.steps[i - 1].line.empty());
      long builds = readers_index_builds();
      ASSERT_EQ(expected[i], run_step(c.steps[i])) << "after " << step_text(c.steps[i]);
      if (in_place) {
        EXPECT_EQ(builds, readers_index_builds()) << "built afresh after " << step_text(c.steps[i]);
      }
    }
  }
  row_base = 0;
}

// The index numbers the used columns of a row with room to spare, not all the
// table's: a tall chain in one column costs the same in a table 30 columns wide
// as in one 702 wide, and its values are right in both.
TEST_F(RecalcAgreement, ATallNarrowSheetsIndexDoesNotPayForTheTablesWidth) {
  long bytes[2];
  for (int wide = 0; wide < 2; wide++) {
    start(0);
    run_step(Step{"let A0 = 1", 0, 0, 0, 1});
    if (wide) {
      ASSERT_TRUE(grow_table(TABLE_ADD_COLS, 0, MAX_TABLE_COLS - 1));
    }
    for (int r = 1; r < 20000; r++) {  // typed lines, without the whole sheet's state after each
      snprintf(line_buf, LINE_BUF_SIZE, "let A%d = A%d+1", r, r - 1);
      line_pos = 0;
      parse_line();
      line_pos = -1;
    }
    recalc();
    run_step(Step{"let A0 = 2", 0, 0, 0, 1});
    EXPECT_EQ(20001, cell_peek(19999, 0)->value);
    bytes[wide] = readers_index_size().bytes;
  }
  EXPECT_EQ(bytes[0], bytes[1]) << "the index grew with the table's unused columns";
  EXPECT_LT(bytes[1], 64L * table.alloc_rows) << "bytes per row of a one-column sheet";
}

// What the mode is for: a change evaluates its readers and nothing else, and the
// sweep that confirms nothing changed evaluates nothing.
TEST_F(RecalcAgreement, OnlyTheReadersOfAChangeAreEvaluated) {
  start(0);
  for (int r = 0; r < 50; r++)
    for (int c = 1; c < 5; c++) {
      std::string cell = std::string(1, char('A' + c)) + std::to_string(r);
      run_step(Step{"let A" + std::to_string(r) + " = " + std::to_string(r), 0, 0, 0, 1});
      run_step(Step{"let " + cell + " = A" + std::to_string(r) + "*" + std::to_string(c), 0, 0, 0, 1});
    }
  recalc();
  long before = recalc_evaluations;
  EXPECT_EQ(0, recalc());
  EXPECT_EQ(before, recalc_evaluations);
  run_step(Step{"let A7 = 100", 0, 0, 0, 1});
  EXPECT_EQ(before + 4, recalc_evaluations);  // B7..E7, once each
  EXPECT_EQ(400, lookup_cell(7, 4)->value);
  EXPECT_EQ(2, numiter);
}

// A range too large to link cell by cell costs nothing to a change outside it,
// and a change inside it evaluates only its readers.
TEST_F(RecalcAgreement, AChangeInALargeRangeEvaluatesOnlyItsReaders) {
  start(0);
  for (const char *line : {"let B0 = @sum(A0:A1999)", "let C0 = @sum(D0:E999)", "let F0 = B0+C0", "let G0 = 1",
                           "let G1 = G0*2"})
    run_step(Step{line, 0, 0, 0, 1});
  struct Case {
    const char *line;
    int evaluated;  // formulas evaluated by the recalculation after it
    double f0;
  } cases[] = {
      {"let G0 = 2", 1, 0},         // G1 only
      {"let A1500 = 3", 2, 3},      // B0, F0
      {"let E999 = 4", 2, 7},       // C0, F0
      {"let A2000 = 5", 0, 7},      // below the first range
      {"let F999 = 6", 0, 7},       // right of the second
      {"let D1000 = 7", 0, 7},      // below the second
      // B0 (before the new formula has a value, as the full sweep does), the
      // formula, then B0 and F0 in the next sweep.
      {"let A1999 = A1500*2", 4, 13},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    long before = recalc_evaluations;
    run_step(Step{c.line, 0, 0, 0, 1});
    EXPECT_EQ(before + c.evaluated, recalc_evaluations);
    EXPECT_EQ(c.f0, lookup_cell(0, 5)->value);
  }
}

}  // namespace

// A range selection over the fake window: after every key the cells shown
// highlighted are exactly the rectangle between the anchor and the cursor, over
// numbers, labels, spilled labels and empty cells, and every command that takes the
// highlighted range acts on exactly those cells.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "frontend.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "window_fixture.h"

namespace {

enum { ROWS = 7, COLS = 6, WIDTH = 10 };

// Numbers, formulas, labels of each alignment, a number with a short label, and
// two labels that spill over empty cells: A0 over B0:C0, B3 over C3 and part of D3.
const char *const sheet[] = {
    "leftstring A0 = \"a label spilling into B and C\"",
    "let D0 = 7",
    "let B1 = 3",
    "rightstring C1 = \"r\"",
    "let D1 = B1*2",
    "label A2 = \"x\"",
    "let D2 = 1.5",
    "leftstring D2 = \"ab\"",
    "leftstring B3 = \"spilled over C3 and D3\"",
    "let E3 = 1",
    "let A4 = B1+1",
    "label E4 = \"e\"",
};

void load_sheet() {
  reset_window_session();
  for (const char *line : sheet)
    run_line(line);
  cursor_row = 2;  // the anchor of every selection: C2, an empty cell
  cursor_col = 2;
  redraw_screen();
}

// One character per cell of the top-left ROWS x COLS: '#' all of its field shown
// highlighted, '.' none of it, '?' part of it.
std::string highlighted_cells() {
  std::string grid;
  for (int row = 0; row < ROWS; row++) {
    for (int col = 0; col < COLS; col++) {
      int inverse = 0;
      for (int x = 0; x < WIDTH; x++)
        inverse += fake_inverse_at(4 + row, 4 + WIDTH * col + x);
      grid += inverse == WIDTH ? '#' : inverse == 0 ? '.' : '?';
    }
    grid += '\n';
  }
  return grid;
}

// The same grid for the rectangle between the anchor and the cursor (or for the
// cells of it that pass keep).
std::string rectangle_cells(const std::function<bool(int, int)> &keep = nullptr) {
  CellRect r = rect_sorted(anchor_row, anchor_col, cursor_row, cursor_col);
  std::string grid;
  for (int row = 0; row < ROWS; row++) {
    for (int col = 0; col < COLS; col++) {
      bool in = row >= r.r1 && row <= r.r2 && col >= r.c1 && col <= r.c2;
      grid += in && (!keep || keep(row, col)) ? '#' : '.';
    }
    grid += '\n';
  }
  return grid;
}

std::string acted_cells(const std::function<bool(int, int)> &acted) {
  std::string grid;
  for (int row = 0; row < ROWS; row++) {
    for (int col = 0; col < COLS; col++)
      grid += acted(row, col) ? '#' : '.';
    grid += '\n';
  }
  return grid;
}

bool cell_filled(int row, int col) {
  Cell *cell = cell_peek(row, col);
  return cell && ((cell->flags & CELL_VALID) || cell->label);
}

bool cell_has_formula(int row, int col) {
  Cell *cell = cell_peek(row, col);
  return cell && cell->expr;
}

// A walk of the cursor from C2 with ^B ^F ^N ^P, one selection shape each.
struct Walk {
  const char *name;
  const char *keys;
};
const Walk walks[] = {
    {"right and down", "\x06\x06\x0e\x0e"},
    {"left and up", "\x02\x02\x10\x10"},
    {"right and up", "\x06\x10\x10\x06"},
    {"left and down", "\x0e\x02\x0e\x02"},
    {"out and back over the anchor", "\x06\x0e\x02\x02"},
};

void press(const std::string &keys) {
  fake_keys(keys);
  fake_run_loop();
}

// Starts the selection with start, walks, and checks the highlight after each key.
void walk_selection(const std::string &start, const Walk &walk, const std::string &what) {
  press(start);
  ASSERT_EQ(range_select, 1) << what;
  EXPECT_EQ(highlighted_cells(), rectangle_cells()) << what << ", at the start";
  for (const char *k = walk.keys; *k; k++) {
    press(std::string(1, *k));
    EXPECT_EQ(highlighted_cells(), rectangle_cells())
        << what << ", after key " << (k - walk.keys + 1);
  }
}

TEST(Selection, EveryKeyShowsTheRectangleTheCommandGets) {
  // Each command: the keys that start its selection, the keys after the walk, and
  // what it did, as a grid to compare with what was highlighted.
  struct Command {
    const char *name;
    const char *start, *finish;
    std::function<void()> before;  // after the sheet is loaded
    std::function<std::string()> expected, acted;
  };
  std::vector<std::vector<bool>> filled, formulas;
  auto snapshot = [&] {
    filled.assign(ROWS, std::vector<bool>(COLS));
    formulas.assign(ROWS, std::vector<bool>(COLS));
    for (int row = 0; row < ROWS; row++)
      for (int col = 0; col < COLS; col++) {
        filled[row][col] = cell_filled(row, col);
        formulas[row][col] = cell_has_formula(row, col);
      }
  };
  auto flag_set = [](int flag) {
    return [flag] {
      return acted_cells([flag](int row, int col) {
        Cell *cell = cell_peek(row, col);
        return cell && (cell->flags & flag);
      });
    };
  };
  auto whole = [] { return rectangle_cells(); };
  const Command commands[] = {
      {"erase", "rx", "\n", snapshot,
       [&] { return rectangle_cells([&](int r, int c) { return bool(filled[r][c]); }); },
       [&] {
         return acted_cells([&](int r, int c) { return filled[r][c] && !cell_filled(r, c); });
       }},
      {"value", "rv", "\n", snapshot,
       [&] { return rectangle_cells([&](int r, int c) { return bool(formulas[r][c]); }); },
       [&] {
         return acted_cells(
             [&](int r, int c) { return formulas[r][c] && !cell_has_formula(r, c); });
       }},
      {"fill", "rf", "100 1\n", nullptr, whole,
       [] {
         return acted_cells([](int r, int c) {
           Cell *cell = cell_peek(r, c);
           return cell && !cell->expr && (cell->flags & CELL_VALID) && cell->value >= 100;
         });
       }},
      {"lock", "rl", "\n", nullptr, whole, flag_set(CELL_LOCKED)},
      {"unlock", "rU", "\n", [] { run_line("lock A0:F6"); }, whole,
       [] {
         return acted_cells([](int r, int c) {
           Cell *cell = cell_peek(r, c);
           return cell && !(cell->flags & CELL_LOCKED);
         });
       }},
      {"fmt", "rF", "\"0.0\"\n", nullptr, whole,
       [] {
         return acted_cells([](int r, int c) {
           Cell *cell = cell_peek(r, c);
           return cell && cell_format(cell) && strcmp(cell_format(cell), "0.0") == 0;
         });
       }},
      {"define", "rd", "sel\"\n", nullptr, whole,
       [] {
         RangeName *name = find_range_name("sel", 3, nullptr, nullptr);
         if (!name)
           return std::string("no name defined");
         const Cell *a = name->range.first.cell, *b = name->range.second.cell;
         return acted_cells([a, b](int r, int c) {
           return r >= a->row && r <= b->row && c >= a->col && c <= b->col;
         });
       }},
  };
  for (const Command &command : commands) {
    for (const Walk &walk : walks) {
      std::string what = std::string(command.name) + " " + walk.name;
      load_sheet();
      if (command.before)
        command.before();
      walk_selection(command.start, walk, what);
      std::string expected = command.expected();
      press(command.finish);
      EXPECT_EQ(range_select, 0) << what;
      EXPECT_EQ(command.acted(), expected) << what;
      EXPECT_EQ(fake_row(1), "") << what;  // no error
    }
  }
}

// TAB in a line: the range written into the line (')' ends the selection), and the
// clipboard's y, which copies the highlighted range.
TEST(Selection, TabInALineAndTheClipboardGetTheHighlightedRectangle) {
  for (const Walk &walk : walks) {
    load_sheet();
    walk_selection("=@sum(\t", walk, std::string("TAB ") + walk.name);
    CellRect r = rect_sorted(anchor_row, anchor_col, cursor_row, cursor_col);
    std::string range = range_text(r.r1, r.c1, r.r2, r.c2);
    press(")");
    EXPECT_EQ(fake_row(0), "i> let C2 = @sum(" + range + ")_") << walk.name;

    load_sheet();
    walk_selection("=\t", walk, std::string("y ") + walk.name);
    r = rect_sorted(anchor_row, anchor_col, cursor_row, cursor_col);
    range = r.r1 == r.r2 && r.c1 == r.c2 ? cell_name(r.r1, r.c1) : range_text(r.r1, r.c1, r.r2, r.c2);
    press("y");
    EXPECT_EQ(fake_row(1), "Copied " + range) << walk.name;
  }
}

// The reports' cases: a column walked down from D1, and ^L in the middle of it.
TEST(Selection, TheMovingCornerIsHighlightedAndARedrawKeepsIt) {
  reset_window_session();
  run_line("let D1 = 1");
  run_line("let D2 = 2");
  run_line("let D3 = 3");
  cursor_row = 1;
  cursor_col = 3;
  redraw_screen();
  press("rd\x0e\x0e");
  EXPECT_EQ(fake_inverse_row(5).substr(4), std::string(30, '.') + std::string(10, '#'));
  EXPECT_EQ(fake_inverse_row(7).substr(4), std::string(30, '.') + std::string(10, '#'));
  press("\x0c");  // ^L
  EXPECT_EQ(highlighted_cells(), rectangle_cells());
  press("costs\"\n");
  RangeName *name = find_range_name("costs", 5, nullptr, nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(range_text(1, 3, 3, 3)), "costs");
  // The selection is over: the highlight goes and the cursor box is back on D3.
  EXPECT_EQ(fake_inverse_row(5), "###");
  EXPECT_EQ(fake_inverse_row(7).substr(4), std::string(30, '.') + std::string(10, '#'));
}

}  // namespace

// reset_sheet, reload and check_table_invariants for the unit tests (see
// sheet_fixture.h).
#include "sheet_fixture.h"
#include <algorithm>
#include <set>
#include "database_text.h"
#include "engine_reset.h"
#include "fake_ui.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "session/session.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"
#include "sheet/undo_step.h"

// --- reset ---

void reset_sheet() {
  undo_enable(0);  // its records point into the table about to go
  flush_pull_buffer();
  // Range names point at cells, so they are cleared before the table holding those cells is
  // dropped.
  clear_range_names();
  engine_drop_table();
  // The window size has to be set before grow_table, which derives the size of the first table
  // from it.
  screen_lines = 26;
  screen_cols = 80;
  grow_table(TABLE_CREATE, 0, 0);
  modified = changed_count = redraw_all = 0;
  engine_reset_options();
  // The unit tests build sheets by writing cell fields directly, which the
  // recalculation of only what changed cannot hear about: they get the full
  // sweeps, and the tests of the other mode switch back to it.
  recalc_full = 1;
  // Comes last so that messages recorded by the steps above are forgotten too and message_shown
  // ends at 0.
  fake_ui_reset();
}

// --- invariants ---

static std::string fixture_where(const char *what, int row, int col) {
  return std::string(what) + " at row " + std::to_string(row) + " col " + std::to_string(col);
}

// Whether ref points at the record that sits in the slot its coordinates name.
static bool fixture_ref_in_table(const CellRef &ref) {
  const Cell *c = ref.cell;
  if (!c || c->row < 0 || c->col < 0 || c->row >= table.alloc_rows || c->col >= table.alloc_cols)
    return false;
  return cell_peek(c->row, c->col) == c;
}

static std::string fixture_check_expr(const ExprNode *node, int row, int col, int depth) {
  if (!node)
    return "";
  if (depth > 10000)
    return fixture_where("formula nested too deep (a cycle?)", row, col);
  if (is_range_op(node->op)) {
    if (!fixture_ref_in_table(expr_range(node).first) || !fixture_ref_in_table(expr_range(node).second))
      return fixture_where("range reference to a record outside the table", row, col);
    return "";
  }
  if (node->op == OP_REF)
    return fixture_ref_in_table(expr_ref(node)) ? "" : fixture_where("reference to a record outside the table", row, col);
  if (node->op == OP_NUMBER || node->op == OP_STRING)
    return "";
  std::string left = fixture_check_expr(expr_left(node), row, col, depth + 1);
  return left.empty() ? fixture_check_expr(expr_right(node), row, col, depth + 1) : left;
}

static std::string fixture_check_sizes() {
  if (!table.rows)
    return "the table does not exist";
  if (table.alloc_cols > MAX_TABLE_COLS || table.alloc_rows > MAX_TABLE_ROWS)
    return "the table is larger than its limits";
  // last_row is an index, not a count: with 100 allocated rows it may be 0 to 99, and an empty
  // table has 0 rather than -1.
  if (table.last_row < 0 || table.last_row >= table.alloc_rows)
    return "last_row " + std::to_string(table.last_row) + " outside alloc_rows " + std::to_string(table.alloc_rows);
  if (table.last_col < 0 || table.last_col >= table.alloc_cols)
    return "last_col " + std::to_string(table.last_col) + " outside alloc_cols " + std::to_string(table.alloc_cols);
  return "";
}

// What a record keeps outside itself: a format exactly when its bit says so, and
// an undo mark only while the step that set it is open.
static std::string fixture_check_record(const Cell *cell, int r, int c) {
  if (bool(cell->has_format) != (cell_format_find(cell) != nullptr))
    return fixture_where("a cell whose format bit and table of formats disagree", r, c);
  if (cell->undo_marked && !undo_open_step)
    return fixture_where("a cell marked by an undo step that is closed", r, c);
  return "";
}

static std::string fixture_check_slot(const Cell *cell, int r, int c, std::set<const Cell *> &seen) {
  if (!seen.insert(cell).second)
    return fixture_where("a cell in two slots", r, c);
  if (cell->row != r || cell->col != c)
    return fixture_where("a cell whose row/col differ from its slot", r, c);
  if (r > table.last_row || c > table.last_col)
    return fixture_where("a cell beyond the used extent", r, c);
  if (table.rows_all_deleted || table.cols_all_deleted)
    return fixture_where("a cell in a table noted to have no used row or column", r, c);
  if (cell->flags & CELL_DELETED)
    return fixture_where("a deleted cell in the table", r, c);
  return fixture_check_record(cell, r, c);
}

// Walks the free list: no cycle, no record in the table or twice.
static std::string fixture_check_free(std::set<const Cell *> &seen) {
  for (const Cell *cell = free_cells; cell; cell = cell->next_free) {
    if (!seen.insert(cell).second)
      return "free_cells holds a record that is also elsewhere (or loops)";
    if (cell->has_format || cell_format_find(cell))
      return "free_cells holds a record that still has a format";
  }
  return "";
}

// The pull buffer: no record in the table, on the free list or twice, each one
// marked deleted.
static std::string fixture_check_pulled(std::set<const Cell *> &seen) {
  if (pull_buffer.n < 0 || pull_buffer.n > pull_buffer.cap)
    return "pull_buffer counts more cells than it has room for";
  for (int i = 0; i < pull_buffer.n; i++) {
    if (!seen.insert(pull_buffer.cells[i]).second)
      return "pull_buffer holds a record that is also elsewhere";
    if (!(pull_buffer.cells[i]->flags & CELL_DELETED))
      return "pull_buffer holds a cell not marked deleted";
    std::string fault = fixture_check_record(pull_buffer.cells[i], pull_buffer.cells[i]->row,
                                             pull_buffer.cells[i]->col);
    if (!fault.empty())
      return "pull_buffer: " + fault;
  }
  return "";
}

std::string check_table_invariants() {
  std::string fault = fixture_check_sizes();
  if (!fault.empty())
    return fault;
  std::set<const Cell *> seen;
  // A table may be millions of rows long, nearly all of them never touched: the
  // rows past the used extent are looked at only as far as a cell left there by
  // a move would be.
  int rows = int(std::min(long(table.alloc_rows), long(table.last_row) + 1 + 4096));
  std::set<Cell *const *> vectors;
  for (int r = 0; r < rows; r++) {
    if (table_row_cols(r) > table.alloc_cols)
      return fixture_where("a row vector wider than the table", r, table_row_cols(r));
    if (table_row_cols(r) > 0 && !vectors.insert(table.rows[r]).second)
      return fixture_where("a row vector shared by two rows", r, 0);
  }
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < table_row_cols(r); c++)
      if (const Cell *cell = table.rows[r][c])
        if (!(fault = fixture_check_slot(cell, r, c, seen)).empty() ||
            !(fault = fixture_check_expr(cell->expr, r, c, 0)).empty())
          return fault;
  if (!(fault = fixture_check_pulled(seen)).empty() || !(fault = fixture_check_free(seen)).empty())
    return fault;
  for (const RangeName *n = range_names; n; n = n->next)
    if (!fixture_ref_in_table(n->range.first) || !fixture_ref_in_table(n->range.second))
      return std::string("range name ") + n->name + " has a corner outside the table";
  return "";
}

void reload(const std::string &text) {
  reset_sheet();
  database_load_text(text);
}

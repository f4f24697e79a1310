// Sequences of work for the undo history's tests (undo_sequence.h).
#include "undo_sequence.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "database_text.h"
#include "formula/expr.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "matrix/matrix.h"
#include "session/session.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// Turns bytes into sheet actions that exercise undo and redo, and renders the sheet as text so
// that states can be compared. Choices go through seq_pick, which advances the position in the
// shared UndoSequence, so adding or dropping a pick shifts the meaning of the bytes after it.
// undo_sequence_sheet comes first, because it defines the name blk that later formulas use; each
// undo_sequence_step then runs one action and describes it in what.
enum { AREA_ROWS = 24, AREA_COLS = 9, MOST_ROWS = 60, MOST_COLS = 18 };

// --- reading the source ---

static int seq_pick(UndoSequence *seq, int lo, int hi) {
  // The byte is folded into lo to hi, both included: byte 77 with 0 to 24 gives 77 % 25 = 2. Past
  // the end the byte is 0, so the pick is lo. hi must not be below lo.
  int byte = seq->at < seq->size ? seq->data[seq->at] : 0;
  seq->at++;
  return lo + byte % (hi - lo + 1);
}

static std::string seq_cell(UndoSequence *seq) {
  // The column is picked in a statement of its own because C++ does not fix the order in which the
  // operands of + are evaluated, and that order decides which byte goes where.
  int col = seq_pick(seq, 0, AREA_COLS);
  return std::string(column_name(col)) + std::to_string(seq_pick(seq, 0, AREA_ROWS));
}

static std::string seq_fixed_cell(UndoSequence *seq) {
  // Bit 1 puts a $ before the column and bit 2 before the row, so 3 gives the form $B$7.
  int f = seq_pick(seq, 0, 3);
  int col = seq_pick(seq, 0, AREA_COLS);
  return std::string(f & 1 ? "$" : "") + column_name(col) + (f & 2 ? "$" : "") +
         std::to_string(seq_pick(seq, 0, AREA_ROWS));
}

static std::string seq_range(UndoSequence *seq) {
  std::string first = seq_cell(seq);
  return first + ":" + seq_cell(seq);
}

// A small rectangle from a corner: matrix operations need matching shapes.
static std::string seq_block(UndoSequence *seq, int rows, int cols) {
  // The corner stops short so that the block stays in the area: 3 rows start at 21 at most and end
  // at 23.
  int r = seq_pick(seq, 0, AREA_ROWS - rows), c = seq_pick(seq, 0, AREA_COLS - cols);
  std::string first = std::string(column_name(c)) + std::to_string(r);
  return first + ":" + column_name(c + cols - 1) + std::to_string(r + rows - 1);
}

static std::string seq_formula(UndoSequence *seq) {
  switch (seq_pick(seq, 0, 5)) {
    case 0: return std::to_string(seq_pick(seq, 0, 199) - 99);
    case 1: {
      std::string a = seq_fixed_cell(seq);
      return a + "+" + seq_fixed_cell(seq);
    }
    case 2: {
      std::string a = seq_fixed_cell(seq);
      return "@sum(" + a + ":" + seq_fixed_cell(seq) + ")";
    }
    case 3: return "@sum(blk)*" + std::to_string(seq_pick(seq, 1, 5));
    case 4: return "@avg(" + seq_range(seq) + ")";
    default: return "(" + seq_cell(seq) + "-" + std::to_string(seq_pick(seq, 0, 9)) + ")/2";
  }
}

// --- actions ---

static void seq_type(const std::string &text) {
  snprintf(line_buf, size_t(line_buf_size), "%s", text.c_str());
  line_pos = 0;
  parse_line();
  line_pos = -1;
}

static const char *const SEQ_NAMES[] = {"blk", "total", "rate"};

static std::string seq_statement(UndoSequence *seq) {
  switch (seq_pick(seq, 0, 16)) {
    case 0:
    case 1: {
      std::string cell = seq_cell(seq);
      return "let " + cell + " = " + seq_formula(seq);
    }
    case 2: return "label " + seq_cell(seq) + " = \"w" + std::to_string(seq_pick(seq, 0, 9)) + "\"";
    case 3: return "leftstring " + seq_cell(seq) + " = \"left\"";
    case 4: return "fmt " + seq_range(seq) + (seq_pick(seq, 0, 2) ? " \"0.0\"" : " \"\"");
    case 5: {
      std::string col = column_name(seq_pick(seq, 0, AREA_COLS));
      return "format " + col + " " + std::to_string(seq_pick(seq, 3, 14)) + " 1 0";
    }
    case 6:
      return seq_pick(seq, 0, 1) ? "hide " + std::string(column_name(seq_pick(seq, 0, AREA_COLS)))
                                 : "hide " + std::to_string(seq_pick(seq, 0, AREA_ROWS));
    case 7: {
      // The start is at most 5 and the end at least 5, so this range is never reversed.
      int from = seq_pick(seq, 0, 5);
      return "show " + std::to_string(from) + ":" + std::to_string(seq_pick(seq, 5, AREA_ROWS));
    }
    case 8: {
      std::string from = seq_range(seq);
      return "copy " + seq_range(seq) + " " + from;
    }
    case 9: return "erase " + seq_range(seq);
    case 10: return "value " + seq_range(seq);
    case 11: return "fill " + seq_range(seq) + " " + std::to_string(seq_pick(seq, 0, 5)) + " 1";
    case 12: return (seq_pick(seq, 0, 2) ? "lock " : "unlock ") + seq_range(seq);
    case 13: {
      const char *name = SEQ_NAMES[seq_pick(seq, 0, 2)];
      return std::string("define \"") + name + "\" " + (seq_pick(seq, 0, 1) ? seq_cell(seq) : seq_range(seq));
    }
    case 14: return "undefine " + seq_range(seq);
    default: return "goto " + seq_cell(seq);  // makes the cell, changes nothing
  }
}

// A row or column command at the cursor with a count, as the Column/Row keys run it.
static std::string seq_command(UndoSequence *seq) {
  int n = seq_pick(seq, 1, 3);
  int kind = seq_pick(seq, 0, 11);
  // Past the size limits an action that adds rows becomes a delete of rows, and likewise for
  // columns. The test comes before the action, so a single action can still pass the limit.
  if (table.last_row > MOST_ROWS && (kind == 0 || kind == 2 || kind == 4))
    kind = 1;
  if (table.last_col > MOST_COLS && (kind == 3 || kind == 5 || kind == 6))
    kind = 7;
  std::string count = " " + std::to_string(n);
  switch (kind) {
    case 0: insert_rows(n); return "insert rows" + count;
    case 1: delete_rows(n); return "delete rows" + count;
    case 2: for (int i = 0; i < n; i++) append_row(); return "append rows" + count;
    case 3: for (int i = 0; i < n; i++) append_col(); return "append cols" + count;
    case 4: for (int i = 0; i < n; i++) pull_rows(); return "pull rows" + count;
    case 5: for (int i = 0; i < n; i++) pull_cols(); return "pull cols" + count;
    case 6: make_col_gaps(cursor_col, n); return "insert cols" + count;
    case 7: remove_cols(cursor_col, n); return "delete cols" + count;
    case 8:
      valueize_range(cursor_row, 0, std::min(cursor_row + n - 1, table.alloc_rows - 1), table.last_col);
      return "remove rows" + count;
    case 9:
      valueize_range(0, cursor_col, table.last_row, std::min(cursor_col + n - 1, table.alloc_cols - 1));
      return "remove cols" + count;
    case 10: hide_rows(n); return "hide rows" + count;
    default: hide_cols(n); return "hide cols" + count;
  }
}

// A matrix operation from the menu, its ranges answered at the prompts.
static std::string seq_matrix(UndoSequence *seq) {
  int rows = seq_pick(seq, 1, 3), cols = seq_pick(seq, 1, 3);
  switch (seq_pick(seq, 0, 2)) {
    case 0: {
      // The destination has the shape turned round: a source of 2 rows and 3 columns needs 3 rows
      // and 2 columns. The answer is queued before the call because matrix_transpose prompts for
      // it.
      std::string dest = seq_block(seq, cols, rows);
      std::string answer = dest + " " + seq_block(seq, rows, cols);
      test_answer_next_prompt(answer.c_str());
      matrix_transpose();
      return "transpose " + answer;
    }
    case 1: {
      std::string a = seq_block(seq, rows, cols), b = seq_block(seq, rows, cols);
      std::string dest = seq_block(seq, rows, cols);
      test_answer_next_prompt((a + " " + b + " " + dest).c_str());
      matrix_add();
      return "add " + a + " " + b + " " + dest;
    }
    default: {
      std::string dest = seq_block(seq, rows, rows);
      std::string answer = dest + " " + seq_block(seq, rows, rows);
      test_answer_next_prompt(answer.c_str());
      matrix_invert();
      return "invert " + answer;
    }
  }
}

// Cells that a display or a cell name makes by looking them up, outside any step.
static std::string seq_reads(UndoSequence *seq) {
  int n = seq_pick(seq, 1, 4);
  for (int i = 0; i < n; i++) {
    int row = seq_pick(seq, 0, AREA_ROWS), col = seq_pick(seq, 0, AREA_COLS);
    lookup_cell(row, col);
  }
  return "reads";
}

// Undo or redo with a count, inside the step that the key loop opens for every key.
static std::string seq_undo_key(UndoSequence *seq, int forward) {
  int n = seq_pick(seq, 1, 3);
  undo_begin_step(nullptr);
  if (forward)
    redo_key(n);
  else
    undo_key(n);
  undo_end_step();
  return std::string(forward ? "redo " : "undo ") + std::to_string(n);
}

// Cursor and anchor are placed before the kind is picked: 4 kinds in 10 are statements, 2
// commands, 1 a matrix operation, 1 reads, 1 undo and 1 redo. Once the source has run out every
// pick is its lowest value, so each step becomes let A0 = -99.
void undo_sequence_step(UndoSequence *seq) {
  cursor_row = seq_pick(seq, 0, AREA_ROWS);
  cursor_col = seq_pick(seq, 0, AREA_COLS);
  anchor_row = seq_pick(seq, 0, AREA_ROWS);
  anchor_col = seq_pick(seq, 0, AREA_COLS);
  int kind = seq_pick(seq, 0, 9);
  if (kind < 4) {
    // what is set before the line runs, so it already names a statement that crashes; the other
    // kinds set it only when their action has returned.
    seq->what = seq_statement(seq);
    seq_type(seq->what);
  } else if (kind < 6) {
    undo_begin_step(nullptr);
    seq->what = seq_command(seq);
    undo_end_step();
  } else if (kind == 6) {
    undo_begin_step(nullptr);
    seq->what = seq_matrix(seq);
    undo_end_step();
  } else if (kind == 7) {
    seq->what = seq_reads(seq);
  } else {
    seq->what = seq_undo_key(seq, kind == 9);
  }
  if (autocalc)
    recalc();
}

void undo_sequence_sheet(UndoSequence *seq) {
  seq_type("define \"blk\" A0:B2");
  for (int i = 0; i < 24; i++) {
    std::string cell = seq_cell(seq);
    if (seq_pick(seq, 0, 3))
      seq_type("let " + cell + " = " + seq_formula(seq));
    else
      seq_type("label " + cell + " = \"s\"");
  }
  seq_type("hide 3");
  seq_type("format B 14 3 0");
  recalc();
  cursor_row = cursor_col = 0;
  modified = 0;
}

int undo_sequence_all(int forward) {
  int n = 0;
  // A return of 0 means no step is left and ends the loop. Results are recalculated once at the
  // end, not after each step.
  while (forward ? redo_step() : undo_step())
    n++;
  if (autocalc)
    recalc();
  return n;
}

// --- the state compared ---

static std::string seq_ref(const CellRef &r) {
  // A reference is written by its coordinates, not its address, so records made anew in the same
  // slots compare equal: row 3, column 1 without flags is 3,1/0. The cell must not be null.
  return std::to_string(r.cell->row) + "," + std::to_string(r.cell->col) + "/" + std::to_string(r.flags);
}

static std::string seq_expr(const ExprNode *e) {
  if (!e)
    return "";
  // Range operators hold two references instead of operand nodes, so they must be handled before
  // the default case follows expr_left and expr_right.
  if (is_range_op(e->op))
    return std::to_string(e->op) + "(" + seq_ref(expr_range(e).first) + ":" + seq_ref(expr_range(e).second) + ")";
  switch (e->op) {
    case OP_REF: return seq_ref(expr_ref(e));
    case OP_NUMBER: return std::to_string(e->e.k);
    case OP_STRING: return std::string("\"") + (e->e.s ? e->e.s : "") + "\"";
    default: return std::to_string(e->op) + "(" + seq_expr(expr_left(e)) + ";" + seq_expr(expr_right(e)) + ")";
  }
}

static bool seq_blank(const Cell *c) {
  // Leaving such cells out lets two states match whether or not a lookup has made the record.
  // CELL_CHANGED is not tested, so that flag alone does not make a cell count.
  return !c->label && !c->expr && !cell_format(c) && c->value == 0.0 &&
         !(c->flags & (CELL_VALID | CELL_STREXPR | CELL_LOCKED));
}

// A cell's contents; a formula's value and a string formula's label are results.
static std::string seq_cell_text(const Cell *p) {
  char buf[96];
  // %a writes the number without rounding, so a difference in the last bit shows: 0.5 is 0x1p-1.
  // CELL_CHANGED is masked out so that it alone cannot make two states differ.
  snprintf(buf, sizeof buf, "%d,%d %x %a ", p->row, p->col, unsigned(p->flags & ~CELL_CHANGED),
           p->expr ? 0.0 : p->value);
  return buf + std::string(p->label && !(p->flags & CELL_STREXPR) ? p->label : "-") + " " +
         (cell_format(p) ? cell_format(p) : "-") + " " + seq_expr(p->expr) + "\n";
}

std::string undo_sequence_state() {
  std::string s;
  for (int r = 0; r <= table.last_row && r < table.alloc_rows; r++)
    for (int c = 0; c <= table.last_col && c < table.alloc_cols; c++)
      if (const Cell *p = cell_peek(r, c); p && !seq_blank(p))
        s += seq_cell_text(p);
  s += table_layout_text();
  for (const RangeName *n = range_names; n; n = n->next)
    s += std::string("name ") + n->name + " " + seq_ref(n->range.first) + ":" + seq_ref(n->range.second) + "\n";
  s += "-- pull\n";
  // Pulled cells are listed from the last to the first, blank ones too, so their number and order
  // count in the comparison.
  for (int i = pull_buffer.n - 1; i >= 0; i--)
    s += seq_cell_text(pull_buffer.cells[i]);
  return s;
}

std::string undo_sequence_text() {
  // rfind takes the last goto, so the same word in an earlier label does not cut the text short;
  // if there is none, substr keeps everything.
  std::string text = database_text(0, 0, table.alloc_rows - 1, table.alloc_cols - 1);
  return text.substr(0, text.rfind("goto "));
}

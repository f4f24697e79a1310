// The records of one undo step, shared by the history (undo_history.cpp) and the
// code that makes, applies and releases records (undo_records.cpp, undo_moves.cpp).
//
// Records are applied newest first to undo a step and oldest first to redo it, so
// each one finds the sheet exactly as it left it. Records keep cells, expression
// trees and range names by identity: a record that takes a cell out of the sheet
// keeps the record itself (never the free list) until the step is dropped, because
// formulas and later steps point at it.
#pragma once
#include <cstddef>
#include <cstdint>
#include "sheet/sheet.h"

struct ExprNode;
struct RangeName;

enum UndoKind {
  UNDO_CELL,          // a cell's contents; applying swaps them with the record's
  UNDO_CREATE,        // a record put into an empty slot
  UNDO_DELETE,        // a cell moved from its slot to the pull buffer
  UNDO_FLUSH,         // the pull buffer emptied: the step keeps its cells
  UNDO_ROWS_OPEN,     // open_row_gaps
  UNDO_ROWS_CLOSE,    // rows_close (its cells already went to the pull buffer)
  UNDO_COLS_OPEN,     // open_col_gaps
  UNDO_COLS_CLOSE,    // cols_close
  UNDO_COL_ATTRS,     // width, precision, format kind and hidden flag of columns; swapped
  UNDO_ROW_FLAGS,     // hidden flags of rows; swapped
  UNDO_NAME_ADD,      // a range name linked in at the head
  UNDO_NAME_REMOVE,   // a range name unlinked: the step keeps it
  UNDO_NAME_CORNERS,  // the two corner cells of a name; swapped
  UNDO_OPTIONS,       // the options the saved sheet carries; swapped
};

struct UndoRecord {
  int kind;
  union {
    struct {
      Cell *cell;
      double value;
      char *label;     // owned by the record while it holds the other version
      ExprNode *expr;  // owned likewise; references point at the same records
      char *format;    // taken out of the side table: owned likewise
      uint16_t flags;
      uint8_t error;
    } cell;
    struct {
      Cell *cell;
      uint16_t flags;  // UNDO_DELETE: the flags before delete_cell
    } slot;
    // UNDO_FLUSH: the pull buffer as it was while the step is in effect; once the
    // step is undone, the (empty) array the pull buffer had instead.
    PullBuffer flushed;
    struct {
      int at, n;             // first row or column moved, and how many
      int last;              // rows open: max(last_row, at); cols open: columns that moved
      int last_row, last_col;  // the used extent before the move
      int end;               // rows close: alloc_rows at the time
      char *flags;           // rows: the hidden flags the move overwrote
    } move;
    struct {
      int first, n;
      int *ints;    // cols: n widths, n precisions, n kinds; then n hidden bytes
      char *bytes;  // rows: n hidden flags; cols: points into the ints block
    } attrs;
    struct {
      RangeName *name, *prev, *next;  // neighbours when it was unlinked
      Cell *first, *second;           // UNDO_NAME_CORNERS
    } name;
    struct UndoOptions *options;  // heap, with its own copy of mdir
  } u;
};

static_assert(holds_rows<decltype(UndoRecord::u.move.at)> && holds_rows<decltype(UndoRecord::u.move.n)> &&
              holds_rows<decltype(UndoRecord::u.move.last_row)> && holds_rows<decltype(UndoRecord::u.move.end)> &&
              holds_rows<decltype(UndoRecord::u.attrs.first)>);

// Options that the saved sheet carries ("set", "mdir"), compared around a step.
struct UndoOptions {
  int autocalc, iterations, calc_order, numeric_mode, extfun, cell_cursor, show_top_line;
  int tblstyle, craction, rowlimit, collimit, rndinfinity, title_rows, title_cols;
  double prescale;
  char *mdir;  // owned copy, or null
};

// A step is kept small (most hold one record) so that a long history of typed
// lines stays in the cache.
enum { UNDO_TEXT_SIZE = 48, UNDO_INLINE_RECORDS = 1 };

// What a step sees at its begin, copied whole into the step at its first record.
struct UndoStepStart {
  int cursor[2], last[2];      // cursor row and column; last_row, last_col
  char text[UNDO_TEXT_SIZE];   // shown after "Undid: "; cut at the end of line when shown
};

struct UndoStep {
  UndoStepStart before;
  int cursor_after[2], last_after[2];
  unsigned id;                 // names the state after the step
  unsigned kinds;              // bit 1 << kind for each kind of record it holds
  int n, cap;
  UndoRecord *records;         // inline_records, or a heap array when it grew
  size_t bytes;                // everything the step holds, for the bound
  UndoRecord inline_records[UNDO_INLINE_RECORDS];
};

// The kinds whose records hold memory of their own while their step is in effect:
// a step of none of them (a typed line that made a cell, or changed a number) is
// dropped without a walk. A cell record sets UNDO_KIND_CELL_HOLDS only when its
// before-image has a label, a formula or a format.
enum : unsigned {
  UNDO_KIND_CELL_HOLDS = 1u << 31,
  UNDO_KINDS_OWNING_DONE = UNDO_KIND_CELL_HOLDS | 1u << UNDO_FLUSH | 1u << UNDO_NAME_REMOVE |
                           1u << UNDO_ROWS_OPEN | 1u << UNDO_ROWS_CLOSE | 1u << UNDO_COL_ATTRS |
                           1u << UNDO_ROW_FLAGS | 1u << UNDO_OPTIONS,
};

// --- undo_history.cpp ---
extern UndoStep *undo_open_step;  // made at the open step's first record; null before
extern size_t undo_held_bytes;    // memory the history holds, the open step's included

// The open step made, or its records grown, first: null when the step cannot be
// recorded (memory short: the history is gone and the user told).
UndoRecord *undo_new_record_slow(int kind);
// A new record in the open step (created on the first one), or null as above.
inline UndoRecord *undo_new_record(int kind) {
  UndoStep *s = undo_open_step;
  if (__builtin_expect(!s || s->n == s->cap, 0))
    return undo_new_record_slow(kind);
  UndoRecord *r = &s->records[s->n++];
  r->kind = kind;
  s->kinds |= 1u << kind;
  return r;
}
// Adds to the open step's size the memory a record holds besides itself.
inline void undo_count_bytes(size_t bytes) {
  if (undo_open_step) {
    undo_open_step->bytes += bytes;
    undo_held_bytes += bytes;
  }
}
// malloc for the history's own arrays; null (the history gone, the user told) when
// memory is short.
void *undo_alloc(size_t size);

// --- undo_records.cpp ---
// Applies one record: forward 0 undoes it, 1 redoes it.
void undo_apply(UndoRecord *record, int forward);
// Frees what a record holds when its step is dropped: done 1 for a step that is in
// effect (the record holds the before-image), 0 for an undone one.
void undo_release(UndoRecord *record, int done);
// The open step holds the cell's before-image (its UNDO_CELL or UNDO_CREATE
// record): the cell is no stray from here on, and closing the step unmarks it.
inline void undo_mark_cell(Cell *cell) {
  cell->undo_marked = 1;
  cell->undo_stray = 0;
}
// Frees a cell record's contents and pushes it onto free_cells.
void undo_free_cell(Cell *cell);
// Whether a cell holds nothing a saved sheet would keep.
inline bool undo_cell_is_empty(const Cell *cell) {
  return !cell->label && !cell->expr && !cell->has_format && cell->value == 0.0 &&
         !(cell->flags & (CELL_VALID | CELL_STREXPR | CELL_LOCKED));
}
// Frees the stray cell at a slot that the state being restored has empty.
void undo_drop_stray(int row, int col);
// Sets the used extent to the one recorded, but never below a (stray) cell.
void undo_settle_extent(int last_row, int last_col);

// --- undo_options.cpp ---
void undo_apply_options(UndoRecord *record);
void undo_release_options(UndoRecord *record);
// Whether the options are as the record keeps them (a "set" that changed nothing).
bool undo_options_unchanged(const UndoRecord *record);

// --- undo_moves.cpp ---
void undo_apply_move(UndoRecord *record, int forward);
void undo_apply_attrs(UndoRecord *record);

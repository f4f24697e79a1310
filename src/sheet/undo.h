// The undo history: every change to the sheet is one step, recorded as the
// before-images of what it touched (cells, column and row attributes, range names,
// the pull buffer) and the inverse of every whole-row or whole-column move. Start
// reading at undo_begin_step (undo_history.cpp); the records are undo_records.cpp's.
//
// The few functions that change a table slot, a cell's contents or an attribute
// call the undo_note_* hooks below before they do, so a new command built on them
// is undone for free. A hook costs one test while no step is being recorded.
#pragma once
#include <cstddef>
#include "sheet/sheet.h"

struct RangeName;
struct ExprNode;

// --- the history, driven by the front end ---

// Off at start-up (plexa-batch never keeps one); the window program switches it on
// once its start-up file is loaded. Switching it on or off empties the history.
void undo_enable(int on);
// Opens a step: every change until the matching undo_end_step is one step, undone
// at once. Steps nest (a merge's lines, a statement run by a key): only the
// outermost one counts, and text (the name shown after "Undid: ") comes from the
// first begin that gives one. A step that changed nothing leaves no trace.
void undo_begin_step(const char *text);
void undo_end_step();
// Names the open step when nothing named it yet ("delete 3 rows"), printf-style.
void undo_name_step(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Undoes the last step / redoes the last undone one: the step's name, or null when
// there is none. The sheet, the pull buffer, the range names, the options, the
// cursor and `modified` are as they were; the caller recalculates.
const char *undo_step();
const char *redo_step();
// The keys: count times undo (or redo), then "Undid: ...", "Redid: ...",
// "Nothing to undo" or "Nothing to redo" on the message line.
void undo_key(int count);
void redo_key(int count);
// Forgets every step (a replacing load, quitting).
void undo_clear();
// A save or a whole replacing load: the sheet now matches its file, so undoing or
// redoing back to this point leaves it unmodified.
void undo_mark_saved();

int undo_count();           // steps that can be undone
int redo_count();           // steps that can be redone
size_t undo_history_bytes();  // memory the history holds
size_t undo_last_step_bytes();  // memory of the newest done step (0 when none)

// Bounds of the history: older steps are dropped, silently, beyond either (the
// newest step is always kept). Defaults 1000 steps and 64 MiB.
extern int undo_max_steps;
extern size_t undo_max_bytes;
// For tests: non-zero makes the next allocations of the history fail as if memory
// were short, so the refusal path can be exercised. Counts down to 0.
extern int undo_fail_allocs;

// --- hooks: call before the change ---

// Non-zero while a step is open and being recorded.
extern int undo_recording;
// Id of the open step. A cell whose before-image it holds has undo_marked set: the
// step's own records name those cells, and closing the step clears the marks.
extern unsigned undo_serial;

void undo_record_cell(Cell *cell);
void undo_record_create(Cell *cell);
void undo_record_delete(Cell *cell);
// Returns 1 when the step took the pull buffer over (the caller then leaves it).
int undo_record_flush();
void undo_record_rows_open(int row, int n, int last);
void undo_record_rows_close(int first, int k);
void undo_record_cols_open(int col, int n, int moving);
void undo_record_cols_close(int col, int n);
void undo_record_col_attrs(int first, int last);
void undo_record_row_flags(int first, int last);
void undo_record_name_add(RangeName *name);
void undo_record_name_remove(RangeName *name);
void undo_record_name_corners(RangeName *name);
// Before a name is unlinked by undefine: 1 when the step unlinked it and keeps it,
// 0 when the caller must unlink and free it as usual.
int undo_take_name(RangeName *name);

// A cell created while no step was recorded (by a read: a display, a cell name)
// carries this mark (Cell::undo_stray). Such a cell is empty and nothing the history knows of points
// at it, so undo may drop it where the sheet it restores has no cell; a step that
// changes it or points a formula or a name at it first adopts it as created.
void undo_adopt(Cell *cell);
void undo_adopt_refs(const ExprNode *expr);
// Every cell of the table becomes known to the history (no stray): after start-up
// and after a load that the history could not follow.
void undo_settle_marks();

// A cell's contents (value, label, formula, flags, format, error) are about to
// change. Only a cell that sits in its table slot is recorded, once per step.
inline void undo_note_cell(Cell *cell) {
  if (undo_recording && cell && !cell->undo_marked)
    undo_record_cell(cell);
}
// "let" over a formula: the before-image is recorded without a copy of the tree.
// The record takes the tree over when the change drops it (undo_expr_take instead
// of free_expr) or copies it when it stays (undo_expr_copy); expr is null when
// nothing was lent, and the record is the open step's index-th.
struct UndoExprLoan {
  ExprNode *expr;
  int index;
};
UndoExprLoan undo_record_cell_lending(Cell *cell);
inline UndoExprLoan undo_note_cell_lending(Cell *cell) {
  if (undo_recording && !cell->undo_marked)
    return undo_record_cell_lending(cell);
  return UndoExprLoan{nullptr, 0};
}
// 1 when the record took the tree (the caller then does not free it).
int undo_expr_take(UndoExprLoan *loan);
void undo_expr_copy(UndoExprLoan *loan);

// An option that the saved sheet carries ("set", "mdir") is about to change; the
// window program's toggles and option menu call it too.
void undo_record_options();
inline void undo_note_options() {
  if (undo_recording)
    undo_record_options();
}
// A formula just stored, or a name's corners: the cells it points at are adopted.
inline void undo_note_refs(const ExprNode *expr) {
  if (undo_recording)
    undo_adopt_refs(expr);
}
// A fresh record was just put into its slot by cell_create_at.
inline void undo_note_create(Cell *cell) {
  if (undo_recording)
    undo_record_create(cell);
}
// The cell is about to go to the pull buffer, its slot to become empty.
inline void undo_note_delete(Cell *cell) {
  if (undo_recording)
    undo_record_delete(cell);
}
// The pull buffer is about to be emptied: 1 when the step keeps its cells instead.
inline int undo_note_flush() { return undo_recording && pull_buffer.n ? undo_record_flush() : 0; }

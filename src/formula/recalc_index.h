// What the recalculation that evaluates only what changed keeps between runs
// (recalc_index.cpp): for every slot the formula cells that read it, and the
// cells still to be evaluated, in this sweep and in the next. Places are keys in
// the order of the sweep (row by row or column by column), so the pending cells
// of a sweep are visited exactly in the order a full sweep meets them.
#pragma once
#include "sheet/sheet.h"

// Makes the index fit the table and the sweep order; after a change to the
// layout (rows, columns, deletions, growth) it is built afresh and every
// formula cell is pending.
void readers_prepare();
// The index stops being trusted: the next readers_prepare builds it again.
void readers_invalidate();

// --- one sweep ---
void readers_sweep_begin();
// The pending place after key (key -1: the first), or -1 when there is none;
// it is no longer pending after this call.
long readers_next_pending(long key);
// The cell at a place, and its row and column; null for an empty slot.
Cell *readers_cell_at(long key, int *row, int *col);
// The cell at key changed what its readers see: those after it in this sweep
// are evaluated in this sweep, the others (and the cell itself) in the next.
void readers_mark(long key);
// The cell at key is evaluated in the next sweep again.
void readers_mark_again(long key);
// Whether the cell at key must be evaluated in every sweep: it reads more than
// its references say (time, @ext, the sweep number, lookups, a computed cell).
bool readers_always(long key);
// Whether the string formula at key reads @myrow or @mycol, which a string
// formula takes from the numeric formula evaluated last.
bool readers_wants_position(long key);
void readers_sweep_end();

// my_row and my_col as a full sweep leaves them at the place key of the sweep
// numbered numiter: the last numeric formula before it, else (after the first
// sweep) the last one of the sheet; unchanged when there is none.
void readers_position_before(long key);
// After the last sweep: the place of the last numeric formula of the sheet.
void readers_position_at_end();

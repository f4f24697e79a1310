// Test support for everything that touches the cell table: a fresh start-up state
// before each case (or loaded from database text), and a consistency check of the
// table to run after commands.
#pragma once
#include <string>

// Returns the engine to its start-up state: an empty 100 x 30 table (sized from
// the default 80 x 26 window), no hidden rows or columns, default column formats,
// an empty pull buffer, no range names, cursor and anchor on A0, counters at 0,
// options at their start-up values, no line being edited, no undo history (and
// none kept), and a fresh fake_ui.
void reset_sheet();

// Describes the first broken invariant of the cell table, or "" when all hold:
// every cell sits in exactly one place and its row and col equal its slot, the used
// extent lies inside the allocated one and covers every cell, the free list and the
// pull buffer are proper lists apart from the table, every record's format bit
// agrees with the table of formats (none on a free record), no record carries the
// mark of an undo step that is closed, and every formula reference and range-name
// corner points at a record that sits in a table slot.
std::string check_table_invariants();

// A fresh sheet (reset_sheet) loaded from database text, as a file of it would be:
// the second half of a save-and-load round trip (database_text.h has the first).
void reload(const std::string &text);

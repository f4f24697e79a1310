// Range names: user words that stand for a cell or a rectangle, kept newest first.
#pragma once
#include <cstdio>
#include "formula/expr.h"

struct RangeName {
  RangeRef range;   // first = top-left, second = bottom-right
  char *name;       // owned
  RangeName *next;  // toward older names
  RangeName *prev;  // toward newer names
  int is_range;     // 0: defined for a single cell reference
  RangeName *corner_link;  // next in the corners' bucket of the index (range_index.cpp)
};
extern RangeName *range_names;  // head: the most recently defined name
extern int autolabel;           // option: define labels single cells; on at start-up

void define_range_name(char *name, int flags1, Cell *c1, int flags2, Cell *c2, int is_range);
void undefine_range_name(Cell *a, Cell *b);
void clear_range_names();
// By name (text need not be NUL-terminated) or, with text null, by exact corners.
RangeName *find_range_name(const char *text, int length, Cell *c1, Cell *c2);
void rebind_range_names();
void write_range_names(FILE *out);
void list_range_names(FILE *out);
const char *cell_name(int row, int col);                          // static buffer
const char *range_text(int row1, int col1, int row2, int col2);   // static buffer
bool any_range_names();

// --- the index by name and by corner cells (range_index.cpp) ---
// Kept by the functions above: a name joins it when defined (as the newest), leaves
// it when removed, and the whole index is rebuilt from the list (range_index_rebuild)
// when corners are re-resolved or the list is changed otherwise (undo, redo).
void range_index_add(RangeName *r);
void range_index_remove(RangeName *r);
void range_index_rebuild();
void range_index_clear();
// The name of exactly that text (not NUL-terminated), or null.
RangeName *range_index_by_name(const char *text, size_t length);
// The newest name whose corners are c1 and c2, and the next older one with the
// same corners as r; null when there is none.
RangeName *range_index_by_corners(const Cell *c1, const Cell *c2);
RangeName *range_index_next_by_corners(const RangeName *r);

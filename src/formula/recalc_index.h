// What the recalculation that evaluates only what changed keeps between runs
// (recalc_index.cpp): for every place the formula cells that read it, the large
// ranges by the tiles of the table they cover, and the cells still to be
// evaluated, in this sweep and in the next. Places are keys in the order of the
// sweep (row by row or column by column), so the pending cells of a sweep are
// visited exactly in the order a full sweep meets them.
#pragma once
#include <cstdint>
#include "sheet/sheet.h"

// --- sets of places ---

// A set of places (keys in the sweep order) as bits, with one summary bit per
// word and one top bit per summary word, so that an empty or sparse set of tens
// of millions of places (a sheet of a million rows) is crossed in a few hundred
// steps.
struct PlaceSet {
  uint64_t *bits;     // bit k: place k is a member
  uint64_t *summary;  // bit w: bits[w] is not 0
  uint64_t *top;      // bit s: summary[s] is not 0
  long words, summary_words, top_words;
};

inline void place_set_add(PlaceSet *set, long k) {
  long w = k >> 6;
  set->bits[w] |= uint64_t(1) << (k & 63);
  set->summary[w >> 6] |= uint64_t(1) << (w & 63);
  set->top[w >> 12] |= uint64_t(1) << ((w >> 6) & 63);
}

inline bool place_set_has(const PlaceSet *set, long k) {
  return (set->bits[k >> 6] >> (k & 63)) & 1;
}

// The first word not below w that holds a member, or -1.
inline long place_set_next_word(const PlaceSet *set, long w) {
  if (w >= set->words)
    return -1;
  if (set->bits[w])
    return w;
  long sw = w >> 6;
  uint64_t s = set->summary[sw] & (~uint64_t(0) << (w & 63));
  if (s)
    return (sw << 6) + __builtin_ctzll(s);
  long tw = (sw + 1) >> 6;  // the summary words after sw, by their top bits
  if (tw >= set->top_words)
    return -1;
  uint64_t t = set->top[tw] & (~uint64_t(0) << ((sw + 1) & 63));
  while (!t) {
    if (++tw >= set->top_words)
      return -1;
    t = set->top[tw];
  }
  sw = (tw << 6) + __builtin_ctzll(t);
  return (sw << 6) + __builtin_ctzll(set->summary[sw]);
}

// Clears the summary bit of word w, and the top bit when its summary word empties.
inline void place_set_clear_summary(PlaceSet *set, long w) {
  uint64_t &s = set->summary[w >> 6];
  s &= ~(uint64_t(1) << (w & 63));
  if (!s)
    set->top[w >> 12] &= ~(uint64_t(1) << ((w >> 6) & 63));
}

// Takes the members of word w out of the set and gives them.
inline uint64_t place_set_take_word(PlaceSet *set, long w) {
  uint64_t m = set->bits[w];
  set->bits[w] = 0;
  place_set_clear_summary(set, w);
  return m;
}

// Puts members of word w (back) into the set.
inline void place_set_put_word(PlaceSet *set, long w, uint64_t m) {
  if (!m)
    return;
  set->bits[w] |= m;
  set->summary[w >> 6] |= uint64_t(1) << (w & 63);
  set->top[w >> 12] |= uint64_t(1) << ((w >> 6) & 63);
}

// --- the index, read by the sweeps (built and patched in recalc_index.cpp) ---

// A range of more cells than the index links one by one, noted in every tile of
// the table it covers (tiles of RANGE_TILE_ROWS x RANGE_TILE_COLS slots).
struct BigRangeEntry {
  int32_t r1, c1, r2, c2;  // the range's corners, in order
  int32_t reader;          // the place of the formula cell that reads it
  int32_t next;            // the next entry of the same tile, -1
};
enum { RANGE_TILE_ROW_SHIFT = 8, RANGE_TILE_COL_SHIFT = 4 };
static_assert(holds_rows<decltype(BigRangeEntry::r1)> && holds_rows<decltype(BigRangeEntry::r2)>);

// A place read by exactly one formula keeps that reader's place in its head, coded
// below -1 so that it cannot be taken for a link: -2 - reader. These three are the
// only places that know the code.
inline bool head_is_one_reader(int32_t head) { return head <= -2; }
inline long head_one_reader(int32_t head) { return -2 - long(head); }
inline int32_t head_for_one_reader(long reader) { return int32_t(-2 - reader); }

struct ReadersIndex {
  int rows, cols;  // the table's size when it was built
  int order;       // calc_order when it was built: the order of the places
  // Per place, its head (readers_head) plus one, so that the array is zero where
  // no formula reads a place and the kernel's zeroed pages need no writing.
  int32_t *place_head;
  int32_t *link_next;    // per link: the next link of the same place, -1
  int32_t *link_reader;  // per link: the place of the formula cell that reads it
  int tile_cols;         // tiles across the table
  int32_t *tile_head;    // per tile: its first BigRangeEntry, -1; null when there is none
  BigRangeEntry *big;
  PlaceSet now;             // to evaluate in this sweep (between runs: in the first)
  PlaceSet next;            // to evaluate in the next sweep
  PlaceSet always;          // to evaluate in every sweep
  PlaceSet wants_position;  // string formulas that read @myrow or @mycol
  PlaceSet reads_position;  // numeric formulas that read them: their value follows their place
  bool in_sweep;
  long sweep_at;  // the place being evaluated
};
extern ReadersIndex readers;

// The head of a place: -1 when no formula reads it; head_for_one_reader(p) when
// the formula at place p is its one reader; otherwise its first link.
inline int32_t readers_head(long place) { return readers.place_head[place] - 1; }
inline void readers_set_head(long place, int32_t head) { readers.place_head[place] = head + 1; }

// What the index holds and costs, for the benchmarks: the formula cells it
// indexed at its last build, the bytes it took from the heap and those of them
// touched (pages holding anything but zeros).
struct ReadersIndexSize {
  long formulas;
  long bytes, touched_bytes;
};
ReadersIndexSize readers_index_size();
long readers_index_builds();  // builds from nothing since start-up

// Makes the index fit the table and the sweep order. After a change to the
// layout (rows, columns, deletions, growth) it is built afresh, by the first
// sweep, which then evaluates every formula: true, and that sweep gives every
// formula cell in its order to readers_index_cell (before evaluating it, so that
// a change marks the readers indexed before it), then calls readers_build_end.
bool readers_prepare();
void readers_index_cell(Cell *cell, long place);
void readers_build_end();
// The index stops being trusted: the next readers_prepare builds it again.
void readers_invalidate();

// --- marking readers ---

// One reader of a change at place at (or, between sweeps, at -1): a later one is
// evaluated in this sweep, an earlier one (or the cell itself) in the next. The
// sweep keeps the pending places of its current word (number word) in *left,
// outside the set; -1 for none.
__attribute__((always_inline)) inline void readers_mark_one(long reader, long at, long word, uint64_t *left) {
  if (reader > at) {
    if ((reader >> 6) == word)
      *left |= uint64_t(1) << (reader & 63);
    else
      place_set_add(&readers.now, reader);
  } else {
    place_set_add(&readers.next, reader);
  }
}

// The readers of the cell at (row, col) through large ranges; gives those of
// them that join the sweep's current word.
uint64_t readers_mark_big(int row, int col, long at, long word);

// The readers on the list of links from h.
inline void readers_mark_list(int32_t h, long at, long word, uint64_t *left) {
  for (; h >= 0; h = readers.link_next[h])
    readers_mark_one(readers.link_reader[h], at, word, left);
}

// The cell at (row, col), place `place`, changed what its readers see.
inline void readers_mark(long place, int row, int col, long at, long word, uint64_t *left) {
  int32_t h = readers_head(place);
  if (head_is_one_reader(h))
    readers_mark_one(head_one_reader(h), at, word, left);
  else
    readers_mark_list(h, at, word, left);
  if (readers.tile_head)
    *left |= readers_mark_big(row, col, at, word);
}

// --- one sweep ---

void readers_sweep_begin();
// The row and column of a place.
inline void readers_place_cell(long place, int *row, int *col) {
  if (readers.order == ORDER_BY_COLS) {
    *col = int(place / readers.rows);
    *row = int(place % readers.rows);
  } else {
    *row = int(place / readers.cols);
    *col = int(place % readers.cols);
  }
}
// The cell at key is evaluated in the next sweep again.
inline void readers_mark_again(long key) { place_set_add(&readers.next, key); }
// Whether the string formula at key reads @myrow or @mycol, which a string
// formula takes from the numeric formula evaluated last.
inline bool readers_wants_position(long key) { return place_set_has(&readers.wants_position, key); }
void readers_sweep_end();

// my_row and my_col as a full sweep leaves them at the place key of the sweep
// numbered numiter: the last numeric formula before it, else (after the first
// sweep) the last one of the sheet; unchanged when there is none.
void readers_position_before(long key);
// After the last sweep: the place of the last numeric formula of the sheet.
void readers_position_at_end();

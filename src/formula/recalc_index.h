// What the recalculation that evaluates only what changed keeps between runs
// (recalc_index.cpp): for every slot the formula cells that read it, and the
// cells still to be evaluated, in this sweep and in the next. Places are keys in
// the order of the sweep (row by row or column by column), so the pending cells
// of a sweep are visited exactly in the order a full sweep meets them.
#pragma once
#include <cstdint>
#include "sheet/sheet.h"

// --- sets of places ---

// A set of places (keys in the sweep order) as bits, with one summary bit per
// word, so that an empty or sparse set of a million places is crossed in a few
// hundred steps.
struct PlaceSet {
  uint64_t *bits;     // bit k: place k is a member
  uint64_t *summary;  // bit w: bits[w] is not 0
  long words, summary_words;
};

inline void place_set_add(PlaceSet *set, long k) {
  long w = k >> 6;
  set->bits[w] |= uint64_t(1) << (k & 63);
  set->summary[w >> 6] |= uint64_t(1) << (w & 63);
}

inline bool place_set_has(const PlaceSet *set, long k) {
  return (set->bits[k >> 6] >> (k & 63)) & 1;
}

inline void place_set_remove(PlaceSet *set, long k) {
  long w = k >> 6;
  set->bits[w] &= ~(uint64_t(1) << (k & 63));
  if (!set->bits[w])
    set->summary[w >> 6] &= ~(uint64_t(1) << (w & 63));
}

// The smallest member not below from, or -1.
inline long place_set_next(const PlaceSet *set, long from) {
  long w = from >> 6;
  if (w >= set->words)
    return -1;
  uint64_t m = set->bits[w] & (~uint64_t(0) << (from & 63));
  if (m)
    return (w << 6) + __builtin_ctzll(m);
  long next = w + 1;
  long sw = next >> 6;
  if (sw >= set->summary_words)
    return -1;
  uint64_t s = set->summary[sw] & (~uint64_t(0) << (next & 63));
  while (!s) {
    if (++sw >= set->summary_words)
      return -1;
    s = set->summary[sw];
  }
  long word = (sw << 6) + __builtin_ctzll(s);
  return (word << 6) + __builtin_ctzll(set->bits[word]);
}


// --- the index, read by the sweeps (built and patched in recalc_index.cpp) ---

struct ReadersIndex {
  int rows, cols;        // the table's size when it was built
  int order;             // calc_order when it was built: the order of the places
  int32_t *slot_head;    // per slot (row * cols + col): its first link, -1 for none
  int32_t *link_next;    // per link: the next link of the same slot, -1
  int32_t *link_reader;  // per link: the place of the formula cell that reads the slot
  PlaceSet now;             // to evaluate in this sweep (between runs: in the first)
  PlaceSet next;            // to evaluate in the next sweep
  PlaceSet always;          // to evaluate in every sweep
  PlaceSet wants_position;  // string formulas that read @myrow or @mycol
  bool in_sweep;
  long sweep_at;  // the place being evaluated
};
extern ReadersIndex readers;

inline long readers_slot(int row, int col) { return long(row) * readers.cols + col; }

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
inline long readers_next_pending(long key) {
  long k = place_set_next(&readers.now, key + 1);
  if (k >= 0) {
    place_set_remove(&readers.now, k);
    readers.sweep_at = k;
  }
  return k;
}
// The cell at a place, and its row and column; null for an empty slot.
Cell *readers_cell_at(long key, int *row, int *col);
// The cell at (row, col) changed what its readers see: those after it in this
// sweep are evaluated in this sweep, the others (and the cell itself) in the
// next; between sweeps, all in the first sweep of the next run.
inline void readers_mark_slot(int row, int col) {
  for (int32_t i = readers.slot_head[readers_slot(row, col)]; i >= 0; i = readers.link_next[i]) {
    long reader = readers.link_reader[i];
    place_set_add(readers.in_sweep && reader <= readers.sweep_at ? &readers.next : &readers.now, reader);
  }
}
// The cell at key is evaluated in the next sweep again.
inline void readers_mark_again(long key) { place_set_add(&readers.next, key); }
// Whether the cell at key must be evaluated in every sweep: it reads more than
// its references say (time, @ext, the sweep number, lookups, a computed cell).
inline bool readers_always(long key) { return place_set_has(&readers.always, key); }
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

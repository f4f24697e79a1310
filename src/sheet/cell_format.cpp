// Picture format strings of cells, kept beside the records: an open-addressed
// table from the record's address to its owned string. Start at cell_set_format.
//
// Few cells have a format, so the record spends one bit on it (Cell::has_format)
// instead of a pointer, and the common paths never look here.
#include <cstdint>
#include "sheet/sheet.h"

struct FormatSlot {
  const Cell *cell;  // null: free
  char *format;      // owned, from zarnxmalloc
};

static FormatSlot *slots;  // cap of them, cap a power of two (0 before the first)
static size_t cap, used;

static size_t slot_home(const Cell *cell) {
  uint64_t key = reinterpret_cast<uintptr_t>(cell) / sizeof(Cell);
  return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (cap - 1);
}

// The slot of cell, or the free slot where it would go.
static size_t slot_find(const Cell *cell) {
  size_t i = slot_home(cell);
  while (slots[i].cell && slots[i].cell != cell)
    i = (i + 1) & (cap - 1);
  return i;
}

// Kept at most half full, so that a probe is short.
static void slots_grow() {
  FormatSlot *old = slots;
  size_t old_cap = cap;
  cap = cap ? 2 * cap : 64;
  slots = static_cast<FormatSlot *>(zarnxcalloc(sizeof(FormatSlot) * cap));
  for (size_t i = 0; i < old_cap; i++)
    if (old[i].cell)
      slots[slot_find(old[i].cell)] = old[i];
  if (old)
    zarnxfree(old);
}

// Empties slot i and moves up the entries of its run that would no longer be found.
static void slot_clear(size_t i) {
  slots[i].cell = nullptr;
  used--;
  for (size_t j = (i + 1) & (cap - 1); slots[j].cell; j = (j + 1) & (cap - 1)) {
    size_t home = slot_home(slots[j].cell);
    // The entry at j stays when its home lies cyclically in (i, j].
    bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (stays)
      continue;
    slots[i] = slots[j];
    slots[j].cell = nullptr;
    i = j;
  }
}

const char *cell_format_find(const Cell *cell) {
  if (!cap)
    return nullptr;
  size_t i = slot_find(cell);
  return slots[i].cell ? slots[i].format : nullptr;
}

char *cell_take_format(Cell *cell) {
  if (!cell->has_format)
    return nullptr;
  cell->has_format = 0;
  size_t i = slot_find(cell);
  if (!slots[i].cell)
    return nullptr;
  char *format = slots[i].format;
  slot_clear(i);
  return format;
}

void cell_set_format(Cell *cell, char *format) {
  if (char *old = cell_take_format(cell))
    zarnxfree(old);
  if (!format)
    return;
  if (2 * (used + 1) > cap)
    slots_grow();
  size_t i = slot_find(cell);
  slots[i].cell = cell;
  slots[i].format = format;
  used++;
  cell->has_format = 1;
}

long cell_format_count() { return long(used); }

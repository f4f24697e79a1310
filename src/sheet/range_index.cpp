// The hash index of the range names (range_names.h): by name and by corner cells,
// so that defining, reading and printing a name cost the same with a million
// names as with one. Names are unique: the name table is open addressing with
// linear probing, each slot holding the name's hash beside it, so a lookup reads
// one slot (and the name's text only when the hashes agree). Corners are shared:
// their table is of bucket chains through the records' corner_link, every chain
// newest first as the list is, so the first match in a chain is the one the list
// would give.
#include <cstdint>
#include <cstring>
#include "sheet/range_names.h"
#include "sheet/sheet.h"

struct NameSlot {
  RangeName *name;  // null: empty
  unsigned hash;
};

// Both tables have slot_count entries: a power of two (0 before the first name), at
// least twice the number of names.
static NameSlot *name_slots;
static RangeName **by_corners;
static size_t slot_count, name_count;

static unsigned index_name_hash(const char *text, size_t n) {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (size_t i = 0; i < n; i++)
    h = (h ^ uint8_t(text[i])) * 1099511628211ULL;
  return unsigned(h ^ (h >> 32));
}

static size_t index_corner_hash(const Cell *c1, const Cell *c2) {
  uint64_t h = uint64_t(uintptr_t(c1)) * 0x9E3779B97F4A7C15ULL ^ uint64_t(uintptr_t(c2)) * 0xC2B2AE3D27D4EB4FULL;
  return size_t(h ^ (h >> 31)) & (slot_count - 1);
}

// --- by name ---

static void index_name_insert(RangeName *r) {
  unsigned hash = index_name_hash(r->name, strlen(r->name));
  size_t i = hash & (slot_count - 1);
  while (name_slots[i].name)
    i = (i + 1) & (slot_count - 1);
  name_slots[i] = NameSlot{r, hash};
}

// Empties the slot of r and moves later slots of its run back, so that no lookup
// stops early at the gap.
static void index_name_remove(RangeName *r) {
  size_t mask = slot_count - 1;
  size_t i = index_name_hash(r->name, strlen(r->name)) & mask;
  while (name_slots[i].name != r)
    i = (i + 1) & mask;
  for (size_t j = (i + 1) & mask; name_slots[j].name; j = (j + 1) & mask) {
    size_t home = name_slots[j].hash & mask;
    bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (!stays) {
      name_slots[i] = name_slots[j];
      i = j;
    }
  }
  name_slots[i] = NameSlot{nullptr, 0};
}

RangeName *range_index_by_name(const char *text, size_t length) {
  // A NUL within length ends the text first: no name has one (and none is read past).
  if (!name_count || strnlen(text, length) < length)
    return nullptr;
  unsigned hash = index_name_hash(text, length);
  for (size_t i = hash & (slot_count - 1); name_slots[i].name; i = (i + 1) & (slot_count - 1)) {
    const RangeName *r = name_slots[i].name;
    if (name_slots[i].hash == hash && strnlen(r->name, length + 1) == length &&
        memcmp(r->name, text, length) == 0)
      return name_slots[i].name;
  }
  return nullptr;
}

// --- by corners ---

static void index_corner_insert(RangeName *r) {
  size_t c = index_corner_hash(r->range.first.cell, r->range.second.cell);
  r->corner_link = by_corners[c];
  by_corners[c] = r;
}

static void index_corner_remove(RangeName *r) {
  RangeName **p = &by_corners[index_corner_hash(r->range.first.cell, r->range.second.cell)];
  while (*p != r)
    p = &(*p)->corner_link;
  *p = r->corner_link;
}

// The first name at or after r in its chain with the corners c1 and c2.
static RangeName *index_corners_from(RangeName *r, const Cell *c1, const Cell *c2) {
  for (; r; r = r->corner_link)
    if (r->range.first.cell == c1 && r->range.second.cell == c2)
      return r;
  return nullptr;
}

RangeName *range_index_by_corners(const Cell *c1, const Cell *c2) {
  if (!name_count)
    return nullptr;
  return index_corners_from(by_corners[index_corner_hash(c1, c2)], c1, c2);
}

RangeName *range_index_next_by_corners(const RangeName *r) {
  return index_corners_from(r->corner_link, r->range.first.cell, r->range.second.cell);
}

// --- keeping the index ---

static void index_empty() {
  if (slot_count) {
    memset(name_slots, 0, slot_count * sizeof *name_slots);
    memset(by_corners, 0, slot_count * sizeof *by_corners);
  }
}

// Every name again, oldest first so that each corner chain ends up newest first.
static void index_fill() {
  index_empty();
  RangeName *r = range_names;
  while (r && r->next)
    r = r->next;
  for (; r; r = r->prev) {
    index_name_insert(r);
    index_corner_insert(r);
  }
}

void range_index_add(RangeName *r) {
  name_count++;
  if (2 * name_count > slot_count) {
    size_t n = slot_count ? 2 * slot_count : 64;
    slot_count = n;
    name_slots = static_cast<NameSlot *>(zarnxrealloc(name_slots, n * sizeof *name_slots));
    by_corners = static_cast<RangeName **>(zarnxrealloc(by_corners, n * sizeof *by_corners));
    index_fill();  // r is already at the head of the list
    return;
  }
  index_name_insert(r);
  index_corner_insert(r);
}

void range_index_remove(RangeName *r) {
  index_name_remove(r);
  index_corner_remove(r);
  name_count--;
}

void range_index_rebuild() {
  size_t n = 0;
  for (const RangeName *r = range_names; r; r = r->next)
    n++;
  name_count = n;
  if (2 * n > slot_count) {
    size_t want = slot_count ? slot_count : 64;
    while (want < 2 * n)
      want *= 2;
    slot_count = want;
    name_slots = static_cast<NameSlot *>(zarnxrealloc(name_slots, want * sizeof *name_slots));
    by_corners = static_cast<RangeName **>(zarnxrealloc(by_corners, want * sizeof *by_corners));
  }
  if (slot_count)
    index_fill();
}

void range_index_clear() {
  index_empty();
  name_count = 0;
}

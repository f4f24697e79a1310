// The index of the range names by name and by corners against a plain walk of the
// list it replaces: random defines (names from a small alphabet, so some clash;
// corners in a small block, so many names share them), undefines, row deletes and
// inserts (which re-resolve the corners) and erases; after each step every name
// and every corner pair must be found as the walk finds it, and the names sharing
// corners must come in the list's order. PLEXA_RANGE_INDEX_SEED picks another seed.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "session/session.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

namespace {

enum { AREA = 5 };  // corners lie in rows and columns 0..AREA-1

RangeName *walk_by_name(const std::string &name) {
  for (RangeName *r = range_names; r; r = r->next)
    if (name == r->name)
      return r;
  return nullptr;
}

std::vector<RangeName *> walk_by_corners(const Cell *c1, const Cell *c2) {
  std::vector<RangeName *> found;
  for (RangeName *r = range_names; r; r = r->next)
    if (r->range.first.cell == c1 && r->range.second.cell == c2)
      found.push_back(r);
  return found;
}

std::vector<RangeName *> index_by_corners(const Cell *c1, const Cell *c2) {
  std::vector<RangeName *> found;
  for (RangeName *r = range_index_by_corners(c1, c2); r; r = range_index_next_by_corners(r))
    found.push_back(r);
  return found;
}

std::string random_name(std::mt19937 &rng) {
  std::string name = "ab";
  name += char('a' + rng() % 3);
  for (unsigned extra = rng() % 3; extra; extra--)
    name += char('0' + rng() % 2);
  return name;
}

// Every name of the alphabet and every corner pair of the block, as the walk.
void expect_index_agrees(int step) {
  const char *tails[] = {"", "0", "1", "00", "01", "10", "11"};
  for (char c = 'a'; c <= 'c'; c++)
    for (const char *tail : tails) {
      std::string name = std::string("ab") + c + tail;
      ASSERT_EQ(find_range_name(name.c_str(), int(name.size()), nullptr, nullptr), walk_by_name(name))
          << name << " at step " << step;
    }
  for (int r1 = 0; r1 < AREA; r1++)
    for (int c1 = 0; c1 < AREA; c1++)
      for (int r2 = r1; r2 < AREA; r2++)
        for (int c2 = c1; c2 < AREA; c2++) {
          Cell *a = cell_peek(r1, c1), *b = cell_peek(r2, c2);
          if (!a || !b)
            continue;
          std::vector<RangeName *> walked = walk_by_corners(a, b);
          ASSERT_EQ(index_by_corners(a, b), walked) << "corners " << r1 << "," << c1 << " "
                                                    << r2 << "," << c2 << " at step " << step;
          ASSERT_EQ(find_range_name(nullptr, 0, a, b), walked.empty() ? nullptr : walked[0]);
        }
}

void random_step(std::mt19937 &rng) {
  int r1 = int(rng() % AREA), c1 = int(rng() % AREA), r2 = int(rng() % AREA), c2 = int(rng() % AREA);
  switch (rng() % 10) {
  case 0:
    undefine_range_name(lookup_cell(r1, c1), lookup_cell(r2, c2));
    break;
  case 1:
    cursor_row = r1;
    delete_rows(1);
    break;
  case 2:
    cursor_row = r1;
    insert_rows(1);
    break;
  case 3:
    if (rng() % 8 == 0)
      erase_database();
    break;
  default: {
    std::string name = random_name(rng);
    int is_range = int(rng() % 2);
    define_range_name(zarnxstrdup(name.c_str()), int(rng() % 4), lookup_cell(r1, c1),
                      int(rng() % 4), is_range ? lookup_cell(r2, c2) : lookup_cell(r1, c1), is_range);
  }
  }
}

}  // namespace

TEST(RangeIndex, FindsWhatTheWalkOfTheListFinds) {
  const char *seed_text = getenv("PLEXA_RANGE_INDEX_SEED");
  unsigned first_seed = seed_text ? unsigned(strtoul(seed_text, nullptr, 10)) : 1;
  for (unsigned seed = first_seed; seed < first_seed + 4; seed++) {
    reset_sheet();
    std::mt19937 rng(seed);
    for (int step = 0; step < 1500; step++) {
      random_step(rng);
      expect_index_agrees(step);
      if (HasFatalFailure())
        return;
    }
    EXPECT_EQ(check_table_invariants(), "");
  }
}

TEST(RangeIndex, ManyNamesAreFoundAndGrowTheIndex) {
  reset_sheet();
  std::vector<std::string> names;
  for (int i = 0; i < 5000; i++) {
    names.push_back("nam" + std::to_string(i));
    define_range_name(zarnxstrdup(names.back().c_str()), 0, lookup_cell(i / 100, i % 100), 0,
                      lookup_cell(i / 100, i % 100), 0);
  }
  for (int i = 0; i < 5000; i++) {
    RangeName *r = find_range_name(names[i].c_str(), int(names[i].size()), nullptr, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(find_range_name(nullptr, 0, r->range.first.cell, r->range.second.cell), r);
    EXPECT_STREQ(cell_name(i / 100, i % 100), names[i].c_str());
  }
}

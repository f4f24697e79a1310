// Range names: the naming rules and their messages, ordering of corners and their
// fixed flags, autolabel, removal, lookup by name and by corners, re-resolving,
// the "define" lines and the listing, and cells and ranges as text.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include "fake_ui.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

namespace {

// The tests share global state: the range_names list, the sheet table and the messages gathered in
// fake_ui. Each test therefore starts with reset_sheet and ends with a check of the table's
// invariants. Tests that loop over a table of cases call reset_sheet again for each case, so the
// final check sees the sheet of the last case.
struct RangeNameTest : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
};

// The corners go through in the order given, so a test can pass them reversed. The name is handed
// over as a fresh copy, which this helper neither keeps nor frees.
void define(const char *name, int r1, int c1, int f1, int r2, int c2, int f2, int is_range) {
  define_range_name(zarnxstrdup(name), f1, lookup_cell(r1, c1), f2, lookup_cell(r2, c2), is_range);
}
void define_cell(const char *name, int r, int c, int flags = 0) { define(name, r, c, flags, r, c, flags, 0); }

// Runs a writer against an in-memory stream and returns what it printed, so the exact text can be
// compared without a file.
std::string written(void (*writer)(FILE *)) {
  char *buf = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&buf, &size);
  writer(f);
  // open_memstream guarantees buf and size only after a flush or close, so the stream must be
  // closed before they are read. The buffer is then the caller's to free.
  fclose(f);
  std::string s(buf, size);
  free(buf);
  return s;
}

int name_count() {
  int n = 0;
  for (RangeName *r = range_names; r; r = r->next)
    n++;
  return n;
}

// --- naming rules ---

TEST_F(RangeNameTest, NamingRules) {
  // A null message means the name is accepted. "ab" fails and "abc" passes, so the shortest name
  // has three characters. A digit or underscore within the first three is refused ("ab1c", "a_bc")
  // but may follow them ("Total9", "abc_1").
  struct { const char *name; const char *message; } cases[] = {
      {"abc", nullptr},
      {"abc_1", nullptr},
      {"Total9", nullptr},
      {"ab", "Invalid range name - too short"},
      {"", "Invalid range name - too short"},
      {"ab1c", "Invalid range name - illegal combination"},
      {"a_bc", "Invalid range name - illegal combination"},
      {"abc-d", "Invalid range name - illegal combination"},
      {"abc d", "Invalid range name - illegal combination"},
  };
  for (auto &c : cases) {
    // The whole message list is compared below, so a message left from the previous case would
    // fail this one.
    reset_sheet();
    define_cell(c.name, 1, 1);
    if (c.message) {
      EXPECT_EQ(fake_ui.messages, std::vector<std::string>{c.message}) << c.name;
      EXPECT_FALSE(any_range_names()) << c.name;
    } else {
      EXPECT_TRUE(fake_ui.messages.empty()) << c.name;
      ASSERT_TRUE(any_range_names()) << c.name;
      EXPECT_STREQ(range_names->name, c.name);
    }
  }
}

TEST_F(RangeNameTest, NamesAreUniqueAndCaseSensitive) {
  define_cell("abc", 1, 1);
  define_cell("ABC", 2, 2);
  EXPECT_TRUE(fake_ui.messages.empty());
  define_cell("abc", 3, 3);
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"Error: range name already defined"});
  EXPECT_EQ(name_count(), 2);
  // The refused duplicate must leave the first definition alone: "abc" still means row 1, column
  // 1, not row 3, column 3.
  EXPECT_EQ(find_range_name("abc", 3, nullptr, nullptr)->range.first.cell, cell_peek(1, 1));
}

TEST_F(RangeNameTest, NewestFirstAndDoublyLinked) {
  define_cell("one", 0, 0);
  define_cell("two", 1, 0);
  define_cell("three", 2, 0);
  ASSERT_EQ(name_count(), 3);
  EXPECT_STREQ(range_names->name, "three");
  EXPECT_EQ(range_names->prev, nullptr);
  EXPECT_EQ(range_names->next->prev, range_names);
  EXPECT_EQ(range_names->next->next->prev, range_names->next);
}

// --- corners ---

TEST_F(RangeNameTest, CornersAreOrderedWithTheirFlags) {
  // written C$4:$A0, i.e. first given corner row 4 col 2 with FIXED_ROW, second row 0 col 0 FIXED_COL
  define("rng", 4, 2, FIXED_ROW, 0, 0, FIXED_COL, 1);
  RangeName *r = range_names;
  EXPECT_EQ(r->range.first.cell, cell_peek(0, 0));
  EXPECT_EQ(r->range.second.cell, cell_peek(4, 2));
  EXPECT_EQ(r->range.first.flags, FIXED_COL);
  EXPECT_EQ(r->range.second.flags, FIXED_ROW);
}

// Row and column flags are settled separately. When the two rows or columns are equal, the first
// corner takes the flag of the second one given, and the second corner that of the first. In
// "crossed", row 0 brings FIXED_ROW and column 0 brings FIXED_COL, so both land on the first
// corner; row 5 and column 5 bring none.
TEST_F(RangeNameTest, CornerFlagsOnTiesComeFromTheSecondCorner) {
  struct { const char *what; int r1, c1, f1, r2, c2, f2, first_flags, second_flags; } cases[] = {
      {"same row", 3, 1, FIXED_ROW, 3, 4, 0, 0, FIXED_ROW},
      {"same column", 1, 2, FIXED_COL, 5, 2, 0, 0, FIXED_COL},
      {"same cell", 2, 2, FIXED_ROW | FIXED_COL, 2, 2, 0, 0, FIXED_ROW | FIXED_COL},
      {"crossed", 0, 5, FIXED_ROW, 5, 0, FIXED_COL, FIXED_ROW | FIXED_COL, 0},
  };
  for (auto &k : cases) {
    reset_sheet();
    define("rng", k.r1, k.c1, k.f1, k.r2, k.c2, k.f2, 1);
    ASSERT_TRUE(any_range_names()) << k.what;
    EXPECT_EQ(range_names->range.first.flags, k.first_flags) << k.what;
    EXPECT_EQ(range_names->range.second.flags, k.second_flags) << k.what;
  }
}

// --- autolabel ---

TEST_F(RangeNameTest, Autolabel) {
  // left_kind says what the cell to the left holds beforehand: 0 nothing, 1 a label, 2 a formula,
  // 3 a value.
  struct { const char *what; int on, is_range; int left_kind; bool labelled; } cases[] = {
      {"empty left cell gets the name", 1, 0, 0, true},
      {"left label stays", 1, 0, 1, false},
      {"left formula stays", 1, 0, 2, false},
      {"left value stays", 1, 0, 3, false},
      {"a range never labels", 1, 1, 0, false},
      {"option off", 0, 0, 0, false},
  };
  for (auto &k : cases) {
    reset_sheet();
    autolabel = k.on;
    Cell *left = lookup_cell(3, 0);
    if (k.left_kind == 1)
      set_label(left, "old", 1);
    // The formula is the constant 0 and the value is not touched, so the expression alone has to
    // keep the label away.
    if (k.left_kind == 2)
      left->expr = new_number_node(OP_NUMBER, 0);
    if (k.left_kind == 3)
      left->value = 2;
    define("rate", 3, 1, 0, 3, 1, 0, k.is_range);
    if (k.labelled) {
      EXPECT_STREQ(left->label, "rate") << k.what;
      EXPECT_EQ(left->flags & CELL_CENTRE, CELL_CENTRE) << k.what;
    } else {
      // The formula and value cases set no label, so null must be ruled out before strcmp.
      EXPECT_TRUE(!left->label || strcmp(left->label, "rate") != 0) << k.what;
    }
  }
}

// Column 0 has no cell on its left, so the whole row is searched for a label written somewhere
// else.
TEST_F(RangeNameTest, AutolabelNotInColumnZero) {
  define_cell("rate", 3, 0);
  for (int c = 0; c < table.alloc_cols; c++) {
    if (cell_peek(3, c)) {
      EXPECT_EQ(cell_peek(3, c)->label, nullptr);
    }
  }
}

// --- removal ---

TEST_F(RangeNameTest, UndefineRemovesTheNewestExactMatch) {
  define("old", 0, 0, 0, 2, 2, 0, 1);
  define("new", 0, 0, 0, 2, 2, 0, 1);
  define("other", 0, 0, 0, 2, 3, 0, 1);
  // The corners are given in reverse and still match. The list runs other, new, old, so this
  // unlinks an entry from the middle.
  undefine_range_name(lookup_cell(2, 2), lookup_cell(0, 0));
  ASSERT_EQ(name_count(), 2);
  EXPECT_NE(find_range_name("old", 3, nullptr, nullptr), nullptr);
  EXPECT_EQ(find_range_name("new", 3, nullptr, nullptr), nullptr);
  EXPECT_EQ(range_names->prev, nullptr);
  undefine_range_name(lookup_cell(9, 9), lookup_cell(8, 8));
  EXPECT_EQ(name_count(), 2) << "no name there: nothing happens";
  EXPECT_TRUE(fake_ui.messages.empty());
  // The other diagonal of the same block: rows and columns are ordered separately, giving A0:C2,
  // which removes "old".
  undefine_range_name(lookup_cell(0, 2), lookup_cell(2, 0));
  undefine_range_name(lookup_cell(0, 0), lookup_cell(2, 3));
  EXPECT_FALSE(any_range_names());
}

TEST_F(RangeNameTest, ClearRemovesAll) {
  define_cell("one", 0, 1);
  define_cell("two", 0, 2);
  clear_range_names();
  EXPECT_FALSE(any_range_names());
  EXPECT_EQ(range_names, nullptr);
}

// --- lookup ---

TEST_F(RangeNameTest, FindByNameUsesExactLength) {
  define_cell("total", 10, 1);
  // "total" starts at offset 8. Length 5 matches it, while 4 ("tota") and the 7 of "totally" do
  // not, so neither a prefix nor a longer word is enough.
  const char *line = "totally total+1";
  EXPECT_EQ(find_range_name(line, 7, nullptr, nullptr), nullptr);
  EXPECT_EQ(find_range_name(line + 8, 5, nullptr, nullptr), range_names);
  EXPECT_EQ(find_range_name(line + 8, 4, nullptr, nullptr), nullptr);
  EXPECT_EQ(find_range_name("tot", 9, nullptr, nullptr), nullptr) << "length past the text's end";
  EXPECT_EQ(find_range_name(line, -1, nullptr, nullptr), nullptr);
}

TEST_F(RangeNameTest, FindByCorners) {
  define("blk", 0, 0, 0, 3, 3, 0, 1);
  Cell *a = cell_peek(0, 0), *d = cell_peek(3, 3);
  EXPECT_EQ(find_range_name(nullptr, 0, a, d), range_names);
  // Unlike undefine_range_name, the lookup does not order the corners, so callers must pass the
  // upper left one first.
  EXPECT_EQ(find_range_name(nullptr, 0, d, a), nullptr) << "corners in order only";
}

TEST_F(RangeNameTest, RebindFollowsCoordinates) {
  define("blk", 1, 1, 0, 4, 4, 0, 1);
  Cell *old = cell_peek(4, 4);
  delete_cell(old);
  // The slot is emptied so that rebinding cannot find the deleted record there. From here on old
  // is only compared as an address, never read.
  table.rows[4][4] = nullptr;
  rebind_range_names();
  EXPECT_NE(range_names->range.second.cell, old);
  EXPECT_EQ(range_names->range.second.cell, cell_peek(4, 4));
}

// The corners are the cell records themselves, so a name moves with its cell and
// keeps its text; no rebinding is involved.
TEST_F(RangeNameTest, NamesFollowTheirCellsWhenRowsAndColumnsMove) {
  // The name starts at B10. A gap opened at row 10 pushes it to B11, but one at row 11 leaves it,
  // so a gap opens before the given row.
  struct {
    const char *what;
    void (*move)();
    const char *line;
  } cases[] = {
      {"row inserted above", [] { make_row_gap(10); }, "define \"total\" B11\n"},
      {"row inserted below", [] { make_row_gap(11); }, "define \"total\" B10\n"},
      {"row removed above", [] { remove_row(3); }, "define \"total\" B9\n"},
      {"columns inserted left", [] { make_col_gaps(0, 2); }, "define \"total\" D10\n"},
      {"column removed left", [] { remove_cols(0, 1); }, "define \"total\" A10\n"},
  };
  for (auto &k : cases) {
    reset_sheet();
    define_cell("total", 10, 1);
    Cell *cell = cell_peek(10, 1);
    k.move();
    EXPECT_EQ(written(write_range_names), k.line) << k.what;
    EXPECT_EQ(range_names->range.first.cell, cell) << k.what;
    EXPECT_STREQ(cell_name(cell->row, cell->col), "total") << k.what;
  }
}

// --- writing ---

TEST_F(RangeNameTest, DefineLines) {
  define_cell("total", 10, 1, FIXED_ROW | FIXED_COL);
  define("blk", 0, 0, 0, 4, 2, FIXED_ROW, 1);
  // Column 27 is AB, as 26 is AA. Defined as a range, it is written with both corners though they
  // are the same cell.
  define("one", 7, 27, 0, 7, 27, 0, 1);
  EXPECT_EQ(written(write_range_names),
            "define \"one\" AB7:AB7\n"
            "define \"blk\" A0:C$4\n"
            "define \"total\" $B$10\n");
}

TEST_F(RangeNameTest, Listing) {
  define_cell("total", 10, 1, FIXED_COL);
  define("blk", 0, 0, 0, 4, 2, 0, 1);
  // Names are padded to 30 characters, then a space: 4+26 for the heading, 3+27 for "blk", 5+25
  // for "total".
  EXPECT_EQ(written(list_range_names),
            "Name" + std::string(26, ' ') + " Definition\n\n" +
            "blk" + std::string(27, ' ') + " A0:C4\n" +
            "total" + std::string(25, ' ') + " $B10\n");
}

TEST_F(RangeNameTest, ListingWithNoNamesHasTheHeading) {
  EXPECT_EQ(written(list_range_names), "Name" + std::string(26, ' ') + " Definition\n\n");
}

// --- cells and ranges as text ---

TEST_F(RangeNameTest, CellAndRangeText) {
  define_cell("total", 10, 1);
  define("blk", 0, 0, 0, 3, 2, 0, 1);
  define("solo", 5, 5, 0, 5, 5, 0, 1);
  // A range name is used only when the corners match in order, so C3:A0 is spelled out. Otherwise
  // each corner is written by itself, under its own name if it has one, as in A0:total.
  struct { int r1, c1, r2, c2; const char *text; } cases[] = {
      {0, 0, 3, 2, "blk"},
      {3, 2, 0, 0, "C3:A0"},
      {0, 0, 10, 1, "A0:total"},
      {10, 1, 10, 1, "total"},
      {5, 5, 5, 5, "solo"},
      {1, 27, 2, 28, "AB1:AC2"},
  };
  for (auto &k : cases)
    EXPECT_STREQ(range_text(k.r1, k.c1, k.r2, k.c2), k.text);
  EXPECT_STREQ(cell_name(10, 1), "total");
  EXPECT_STREQ(cell_name(5, 5), "solo") << "a one-cell range names its cell too";
  // Column 701 is the last with two letters: 26 single letters and 676 pairs make 702 columns,
  // counted from 0.
  EXPECT_STREQ(cell_name(32767, 701), "ZZ32767");
  // Negative coordinates are written as row 0 and column 0.
  EXPECT_STREQ(cell_name(-4, -4), "A0");
}

TEST_F(RangeNameTest, RangeTextHoldsLongNames) {
  std::string a = "aaa" + std::string(600, 'x'), b = "bbb" + std::string(900, 'y');
  define_cell(a.c_str(), 0, 0);
  define_cell(b.c_str(), 9, 9);
  // The text is 603+1+903 = 1507 characters and must arrive uncut. The short range after it must
  // show nothing left over from the long one.
  EXPECT_EQ(std::string(range_text(0, 0, 9, 9)), a + ":" + b);
  EXPECT_EQ(std::string(range_text(1, 1, 2, 2)), "B1:C2");
}

TEST_F(RangeNameTest, EraseDatabaseRemovesNames) {
  define_cell("total", 10, 1);
  erase_database();
  EXPECT_FALSE(any_range_names());
}

}  // namespace

// Shared by the listing and table export tests: a temporary directory, reading a
// file back, and a small sheet fixture with names for alignment.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include "fake_ui.h"
#include "files/files.h"
#include "format/format.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

// Gives each export test an empty sheet and a temporary directory, puts numbers and labels
// straight into cells, and reads written files back as raw bytes. SetUp() also clears the current
// file name and table style, which are global, and TearDown() clears them again after checking the
// table and removing the directory.
enum { ALIGN_LEFT = -1, ALIGN_CENTRE = 0, ALIGN_RIGHT = 1 };

inline std::string read_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool file_exists(const std::string &path) { return std::ifstream(path).good(); }

struct ExportTest : ::testing::Test {
  std::string dir;
  void SetUp() override {
    reset_sheet();
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/plexa-export-XXXXXX";
    dir = mkdtemp(pattern);
    cur_file[0] = '\0';
    tblstyle = 0;
    program_name = "plexa";
  }
  void TearDown() override {
    EXPECT_EQ(check_table_invariants(), "");
    (void)!system(("rm -rf '" + dir + "'").c_str());
    cur_file[0] = '\0';
    tblstyle = 0;
  }
  std::string path(const std::string &name) const { return dir + "/" + name; }

  static Cell *number(int row, int col, double v, const char *picture = nullptr) {
    Cell *c = lookup_cell(row, col);
    c->value = v;
    c->flags |= CELL_VALID;
    if (picture)
      cell_set_format(c, zarnxstrdup(picture));
    return c;
  }
  static Cell *label(int row, int col, const char *text, int align) {
    Cell *c = lookup_cell(row, col);
    if (c->label)
      zarnxfree(c->label);
    c->label = zarnxstrdup(text);
    // Right alignment has no flag of its own: it is both bits clear, so an earlier alignment has
    // to go first.
    c->flags &= ~(CELL_LEFT | CELL_CENTRE);
    c->flags |= align == ALIGN_LEFT ? CELL_LEFT : align == ALIGN_CENTRE ? CELL_CENTRE : 0;
    return c;
  }
};

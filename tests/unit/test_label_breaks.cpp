// Labels holding line breaks (read from CSV files): the command-language form that
// saves them ("two"\n"lines"), read back exactly for any text, while every line
// that was read before reads the same; the listing's mark; the table exports.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include "database_text.h"
#include "fake_ui.h"
#include "files/csv.h"
#include "files/files.h"
#include "files/table_export.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

struct LabelBreaks : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override {
    EXPECT_EQ(check_table_invariants(), "");
    tblstyle = 0;
  }
};

std::string label_of(int row, int col) {
  const Cell *cell = cell_peek(row, col);
  return cell && cell->label ? cell->label : "(none)";
}

void set_left_label(int row, int col, const std::string &text) {
  set_label(lookup_cell(row, col), text.c_str(), -1);
}

// The saved line of a label, read back: the same text.
std::string saved_and_read(const std::string &text) {
  reset_sheet();
  set_left_label(0, 0, text);
  edit_line_label(0, 0);
  std::string line = line_buf;
  reset_sheet();
  type_line(line);
  EXPECT_EQ(fake_ui_last_message(), "") << line;
  return label_of(0, 0);
}

TEST_F(LabelBreaks, TheSavedFormReadsBackAsTheText) {
  struct { const char *text, *line; } cases[] = {
      {"two\nlines", "leftstring A0 = \"two\"\\n\"lines\""},
      {"C:\\\nx", "leftstring A0 = \"C:\"\\\\n\"x\""},
      {"\n", "leftstring A0 = \"\"\\n\"\""},
      {"a\\\\\n\n\"q\"\n", "leftstring A0 = \"a\"\\\\\\n\"\"\\n\"\"\"q\"\"\"\\n\"\""},
      {"end\n\\", "leftstring A0 = \"end\"\\n\"\\"},
  };
  for (auto &c : cases) {
    reset_sheet();
    set_left_label(0, 0, c.text);
    edit_line_label(0, 0);
    EXPECT_STREQ(line_buf, c.line);
    EXPECT_EQ(saved_and_read(c.text), c.text) << c.line;
  }
}

TEST_F(LabelBreaks, RandomTextsComeBackExactly) {
  std::mt19937 rng(27);
  const char pieces[] = {'a', 'n', '\\', '"', '\n', ' ', '#'};
  for (int i = 0; i < 3000; i++) {
    std::string text;
    for (int n = 1 + int(rng() % 12); n > 0; n--)
      text += pieces[rng() % sizeof pieces];
    ASSERT_EQ(saved_and_read(text), text) << "text [" << text << "]";
  }
}

// Lines of files written before: their literals read as they always did.
TEST_F(LabelBreaks, OldLinesReadAsBefore) {
  struct { const char *line, *label; } cases[] = {
      {"leftstring A0 = \"a\\n\"", "a\\n"},        // a backslash and an n inside a literal
      {"leftstring A0 = \"x\\\"", "x\\\""},         // runs to the end of the line
      {"leftstring A0 = \"say \"\"hi\"\"\"", "say \"hi\""},
      {"leftstring A0 = \"C:\\dir\\\\\"", "C:\\dir\\\\\""},
  };
  for (auto &c : cases) {
    reset_sheet();
    type_line(c.line);
    EXPECT_EQ(label_of(0, 0), c.label) << c.line;
  }
  reset_sheet();
  type_line("leftstring A0 = \"a\"\\x\"b\"");  // a backslash run without its n: no form
  EXPECT_EQ(label_of(0, 0), "(none)");
}

TEST_F(LabelBreaks, ASaveAndALoadKeepTheBreaks) {
  set_left_label(0, 0, "first\nsecond");
  set_label(lookup_cell(1, 1), "x\\\ny", 0);
  std::string text = database_text();
  reload(text);
  EXPECT_EQ(label_of(0, 0), "first\nsecond");
  EXPECT_EQ(label_of(1, 1), "x\\\ny");
  EXPECT_EQ(database_text(), text);
}

TEST_F(LabelBreaks, ExportsShowOrKeepTheBreak) {
  TempDir dir("label-breaks");
  set_left_label(0, 0, "two\nlines");
  std::string asc = dir / "l.asc";
  printfile(asc.c_str(), 0, 0, 0, 0);
  EXPECT_EQ(read_file(asc), "two\xe2\x86\xb5lines \n");  // its field of 10 columns
  struct { int style; const char *name, *text; } cases[] = {
      {TBL_CSV, "t.csv", "\"two\nlines\"\n"},
      {TBL_TSV, "t.tsv", "\"two\nlines\"\n"},
      {0, "t.cln", "two lines\n"},
  };
  for (auto &c : cases) {
    tblstyle = c.style;
    std::string out = dir / c.name;
    write_table(out.c_str(), 0, 0, 0, 0);
    EXPECT_EQ(read_file(out), c.text) << c.name;
  }
  tblstyle = TBL_TBL;
  std::string tbl = dir / "t.tbl";
  write_table(tbl.c_str(), 0, 0, 0, 0);
  EXPECT_NE(read_file(tbl).find("two lines\n"), std::string::npos) << read_file(tbl);
}

}  // namespace

// Every change that a save writes marks the sheet modified, so that the quit
// question asks before it is lost: each statement, checked against the database
// text itself (less the goto line: moving the cursor is no change). The toggles
// are tests/window/test_saved_toggles.cpp.
#include <gtest/gtest.h>
#include <string>
#include "database_text.h"
#include "fake_ui.h"
#include "files/files.h"
#include "formula/formula.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

struct ModifiedTest : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override {
    EXPECT_EQ(check_table_invariants(), "");
    reset_sheet();
    if (mdir)
      zarnxfree(mdir);
    mdir = nullptr;
    tblstyle = 0;
    extfun = 0;
  }
};

// The database text without its goto line.
std::string saved_text() {
  std::string text = database_text();
  size_t at = text.rfind("goto ");
  return at == std::string::npos ? text : text.substr(0, at);
}

struct Change {
  const char *name;
  const char *before;  // typed after E9's number, then the sheet counts as saved
  const char *line;
};

TEST_F(ModifiedTest, EveryLineThatChangesTheSavedTextMarksTheSheet) {
  const Change cases[] = {
      {"iterations", "", "set iterations=5"},
      {"table style", "", "set tblstyle = latex"},
      {"table style word", "", "set tblstyle = csv"},
      {"calculation off", "", "set !autocalc"},
      {"by columns", "", "set bycols"},
      {"prescale", "", "set prescale"},
      {"numeric", "", "set numeric"},
      {"cell cursor off", "", "set !cellcur"},
      {"limits", "", "set rowlimit = 4 collimit = 2"},
      {"return action", "", "set craction = 1"},
      {"an option back to its default", "set iterations = 5", "set iterations = 10"},
      {"column format", "", "format B 12 3 0"},
      {"hide a row", "", "hide 3"},
      {"hide a column", "", "hide C"},
      {"show rows", "hide 3", "show 2:4"},
      {"show columns", "hide C", "show B:D"},
      {"define", "let A0 = 1", "define \"total\" A0:B2"},
      {"undefine", "define \"total\" A0:B2", "undefine A0:B2"},
      {"macro directory", "", "mdir \"/tmp/macros\""},
      {"cell format", "let A0 = 1", "fmt A0 \"#.00\""},
      {"a number", "", "let A0 = 2"},
      {"a label", "", "label A0 = \"x\""},
      {"made values", "let A0 = 1+B0", "value A0"},
      {"lock", "let A0 = 1", "lock A0"},
      {"unlock", "lock E9", "unlock E9"},
      {"erase", "let A0 = 1", "erase A0"},
      {"copy", "let A0 = 1", "copy B0:B1 A0"},
      {"fill", "", "fill A0:A3 1 2"},
  };
  for (const Change &c : cases) {
    reset_sheet();
    type_line("let E9 = 1");  // a save writes the hidden rows and columns up to here
    if (*c.before)
      type_line(c.before);
    recalc();
    modified = 0;
    std::string before = saved_text();
    type_line(c.line);
    recalc();
    EXPECT_NE(saved_text(), before) << c.name << ": the case changes nothing";
    EXPECT_GT(modified, 0) << c.name << ": " << c.line;
  }
}

TEST_F(ModifiedTest, LinesThatChangeNothingSavedLeaveItAlone) {
  const char *lines[] = {"set iterations = 10", "set autocalc byrows", "goto C4",
                         "set cellcur toprow", "undefine A0:B2"};
  for (const char *line : lines) {
    reset_sheet();
    std::string before = saved_text();
    type_line(line);
    EXPECT_EQ(saved_text(), before) << line;
    EXPECT_EQ(modified, 0) << line;
  }
}

}  // namespace

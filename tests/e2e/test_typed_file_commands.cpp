// Statements typed on the command line that read or write files reuse the command
// line's buffer for the file's lines; the typed line must still have its effect
// and the editor must end cleanly.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/resource.h>
#include <string>
#include "e2e_harness.h"

namespace {

TEST(TypedFileCommands, PutThenGetThenMerge) {
  E2eSession s({}, {{"b.plx", "let A3 = 9\n"}});
  s.type("=5\n");
  s.type("\nput \"a.plx\"\n");
  ASSERT_TRUE(s.file_exists("a.plx"));
  EXPECT_NE(s.file_text("a.plx").find("let A0 = 5\n"), std::string::npos) << s.file_text("a.plx");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) [5]");
  s.type("\nget \"a.plx\"\n");  // nothing changed since the put: no question
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) [5]");
  s.type("j=A0+1\n");
  EXPECT_EQ(s.row_text(0), "A1 (10 2 0) [A0+1]");
  s.type("\nmerge \"b.plx\"\n");
  EXPECT_EQ(s.row_text(1), "");
  s.type("jj");
  EXPECT_EQ(s.row_text(0), "A3 (10 2 0) [9]");
  // the history holds the typed lines, not the file's
  s.type("\n\x1bk");
  EXPECT_EQ(s.row_text(0), "e> merge \"b.plx\"_");
}

// A CSV file opens as cells; typed get and merge read such files too, and the
// sheet does not take the file's name, so no save can put command lines in it.
// After a put through a command the window waits for a key, and says so on the
// message line as well as on the terminal.
TEST(TypedFileCommands, PutThroughACommandSaysItWaitsForReturn) {
  E2eSession s;
  s.type("=5\n");
  s.type("\nput \"|cat > piped.plx\"\n");
  ASSERT_TRUE(s.wait_row(1, "Press RETURN to continue")) << s.dump();
  EXPECT_NE(s.stdout_text().find("Press RETURN to continue "), std::string::npos);
  EXPECT_NE(s.file_text("piped.plx").find("let A0 = 5"), std::string::npos);
  s.type("\n");
  EXPECT_EQ(s.row_text(1), "");
}

TEST(TypedFileCommands, CsvFilesOpenAsCells) {
  E2eSession s({"data.csv"}, {{"data.csv", "name,2\n\"a, b\",=1+2\n"}});
  s.type("l");
  EXPECT_EQ(s.row_text(0), "B0 (10 2 0) [2]");
  s.type("jh");
  EXPECT_EQ(s.row_text(0), "A1 (10 2 0) <\"a, b\"");
  s.type("l");
  EXPECT_EQ(s.row_text(0), "B1 (10 2 0) <\"=1+2\"");
  s.type("\nmerge \"data.csv\"\n");
  EXPECT_EQ(s.row_text(1), "");
  s.type("l");
  EXPECT_EQ(s.row_text(0), "C1 (10 2 0) [2]");
  s.type("\nget \"data.csv\"\n");  // changed since: asked without a file name
  EXPECT_TRUE(s.wait_row(
      1, "Do you want a chance to save the data? [y: back to save, n: load unsaved]"))
      << s.dump();
  s.type("n");
  EXPECT_EQ(s.row_text(6), "2");  // the merged rows are gone
  s.type("kh");
  EXPECT_EQ(s.row_text(0), "B0 (10 2 0) [2]");
  s.type("/f");
  s.type("g");
  EXPECT_EQ(s.row_text(1), "") << "no current file to propose";
  EXPECT_EQ(s.file_text("data.csv"), "name,2\n\"a, b\",=1+2\n");
}

// The table styles xlsx and ods write a workbook that a typed get opens again,
// formulas working; the workbook does not become the sheet's file.
TEST(TypedFileCommands, WorkbooksWrittenAndOpened) {
  for (const char *style : {"xlsx", "ods"}) {
    std::string book = std::string("book.") + style;
    E2eSession s({"t.zarn"}, {{"t.zarn", "let A0 = 2\nlet A1 = A0*3\nleftstring B0 = \"text\"\n"}});
    s.type(std::string("\nset tblstyle = ") + style + "\n");
    s.type("\ntbl \"" + book + "\"\n");
    ASSERT_TRUE(s.file_exists(book)) << style << s.dump();
    EXPECT_EQ(s.file_text(book).substr(0, 2), "PK") << style;
    s.type("\nget \"" + book + "\"\n");
    // The set line changed what a save writes: the sheet is modified.
    EXPECT_TRUE(s.wait_row(1, "File \"t.zarn\" is modified, save first?")) << style << s.dump();
    s.type("n");
    EXPECT_EQ(s.row_text(1), "") << style;
    s.type("j");
    EXPECT_EQ(s.row_text(0), "A1 (10 2 0) [A0*3]") << style;
    s.type("=A0*4\n");  // the formula works: A0 is read
    EXPECT_NE(s.row_text(5).find("8.00"), std::string::npos) << style << s.dump();
    s.type("kl");
    EXPECT_EQ(s.row_text(0), "B0 (10 2 0) <\"text\"") << style;
    s.type("/f");
    s.type("g");
    EXPECT_EQ(s.row_text(1), "") << "no current file to propose";
  }
}

// The entries of a folder whose names begin with prefix.
int folder_count(const std::string &path, const std::string &prefix) {
  int n = 0;
  if (DIR *d = opendir(path.c_str())) {
    while (dirent *e = readdir(d))
      n += std::string(e->d_name).rfind(prefix, 0) == 0;
    closedir(d);
  }
  return n;
}

TEST(TypedFileCommands, PutOverTheFileSizeLimitFailsAndTheProgramGoesOn) {
  std::string sheet;
  for (int r = 0; r < 2000; r++)
    sheet += "let A" + std::to_string(r) + " = " + std::to_string(r * 3) + "\n";
  E2eSession s({"big.plx"}, {{"big.plx", sheet}});
  struct rlimit small = {4096, RLIM_INFINITY};
  ASSERT_EQ(prlimit(s.pid, RLIMIT_FSIZE, &small, nullptr), 0);
  s.type("\nput \"a.plx\"\n");
  EXPECT_TRUE(s.wait_row(1, "Can't write file \"a.plx\": File too large")) << s.dump();
  EXPECT_TRUE(s.running());
  EXPECT_FALSE(s.file_exists("a.plx"));
  EXPECT_EQ(folder_count(s.folder, ".a.plx."), 0);  // no temporary file left
}

}  // namespace

// A cell whose formula or format prints longer than a typed line: its edit line
// (e) and its format line (F) hold the whole text, so RETURN stores it unchanged,
// and a typed put writes it whole.
TEST(TypedFileCommands, LongEditLinesStoreTheWholeText) {
  std::string name(300, 'q'), sum = name;
  for (int i = 1; i < 20; i++)
    sum += "+" + name;
  std::string sheet =
      "# This data file was generated by the Zarn.\n"
      "# You almost certainly shouldn't edit it.\n\n"
      "define \"" + name + "\" A0\n"
      "let " + name + " = 2\n"
      "let B0 = " + sum + "\n"
      "let C0 = 5\n"
      "fmt C0 \"######0.00" + std::string(1500, 'x') + "\"\n"
      "goto " + name + "\n";
  E2eSession s({"long.plx"}, {{"long.plx", sheet}});
  s.type("le\n");  // B0: edit its formula, RETURN
  s.type("lF\n");  // C0: edit its format, RETURN
  s.type("hh\nput \"out.plx\"\n");
  ASSERT_TRUE(s.file_exists("out.plx")) << s.dump();
  EXPECT_EQ(s.file_text("out.plx"), sheet);
}

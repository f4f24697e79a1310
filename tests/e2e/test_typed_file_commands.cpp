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

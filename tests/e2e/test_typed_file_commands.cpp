// Statements typed on the command line that read or write files reuse the command
// line's buffer for the file's lines; the typed line must still have its effect
// and the editor must end cleanly.
#include <gtest/gtest.h>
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

}  // namespace

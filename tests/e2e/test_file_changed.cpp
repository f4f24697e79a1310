// Two windows on one file: the second saves it after the first has read it, and the
// first's save then asks before it replaces the other window's text.
#include <gtest/gtest.h>
#include <string>
#include "e2e_harness.h"

namespace {

TEST(FileChangedOnDisk, TheSecondSaveAsksBeforeReplacingTheFirsts) {
  E2eSession first({"f.plx"}, {{"f.plx", "let A0 = 1\n"}});
  std::string path = first.folder + "/f.plx";
  {
    E2eSession second({path});
    second.type("j=2\n");
    second.type("\nput \"" + path + "\"\n");
    ASSERT_EQ(second.row_text(1), "File \"" + path + "\" written.");
  }
  ASSERT_NE(first.file_text("f.plx").find("let A1 = 2"), std::string::npos) << first.file_text("f.plx");
  first.focus();
  first.type("=7\n");
  first.type("\nput \"f.plx\"\n");
  EXPECT_EQ(first.row_text(1), "File \"f.plx\" changed on disk since it was read, overwrite?") << first.dump();
  first.type("n");
  EXPECT_EQ(first.row_text(1), "File \"f.plx\" not written: it changed on disk since it was read");
  EXPECT_NE(first.file_text("f.plx").find("let A1 = 2"), std::string::npos) << "the other window's text stays";
  first.type("\nput \"f.plx\"\n");
  first.type("y");
  EXPECT_EQ(first.row_text(1), "File \"f.plx\" written.");
  EXPECT_NE(first.file_text("f.plx").find("let A0 = 7"), std::string::npos);
  EXPECT_NE(first.file_text("#f.plx~").find("let A1 = 2"), std::string::npos) << "and is in the backup";
  first.type("\nput \"f.plx\"\n");  // its own save since: no question
  EXPECT_EQ(first.row_text(1), "File \"f.plx\" written.");
}

}  // namespace

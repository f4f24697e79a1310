// A save over the file the sheet was read from (or saved to last) asks first when
// another program changed it since: rewritten, replaced by another file, or grown.
// Nothing is asked when it is as it was, gone, or another file is written.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include "fake_ui.h"
#include "files/files.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

// A file is loaded and the sheet edited, then the file is changed behind the sheet's back and
// saved over. The answer to the expected question is queued in fake_ui before the save, and
// afterwards the recorded questions, the result and the text on disk are compared.
const std::string question(const std::string &name) {
  return "File \"" + name + "\" changed on disk since it was read, overwrite?";
}

// The order of the members matters, since path is built from dir. What was seen of earlier files
// is forgotten before the load, so that this load alone decides what the next save compares with.
struct FileChanged : ::testing::Test {
  TempDir dir{"changed"};
  std::string path = dir / "a.plx";
  void SetUp() override {
    reset_sheet();
    fake_ui_reset();
    file_seen_forget();
    write_file(path, "let A0 = 1\n");
    load_file(path.c_str(), 1);
    type_line("let B0 = 2");
  }
  int save() { return save_file(path.c_str(), 0, 0, 0, 1); }
};

TEST_F(FileChanged, WhatCountsAsAChange) {
  struct Case {
    const char *what;
    void (*change)(const std::string &path);
    bool asks;
  };
  const Case cases[] = {
      {"nothing changed", [](const std::string &) {}, false},
      {"rewritten with text of the same size",
       [](const std::string &p) {
         usleep(20000);  // a later modification time even on a coarse clock
         write_file(p, "let A0 = 9\n");
       },
       true},
      {"replaced by another file (a rename)",
       [](const std::string &p) {
         // The new file holds the very text that was read, so the question must come from its
         // being another file, not from its contents.
         write_file(p + ".new", "let A0 = 1\n");
         rename((p + ".new").c_str(), p.c_str());
       },
       true},
      {"removed", [](const std::string &p) { unlink(p.c_str()); }, false},
  };
  for (const Case &c : cases) {
    // Called again by hand, because each row needs the file as first written and freshly loaded.
    SetUp();
    c.change(path);
    // The queued 0 means no, so a save that asks must give up with -1 and leave the file as it is.
    fake_ui.yes_no_answers = {0};
    int result = save();
    EXPECT_EQ(fake_ui.questions, c.asks ? std::vector<std::string>{question(path)} : std::vector<std::string>{})
        << c.what;
    EXPECT_EQ(result, c.asks ? -1 : 0) << c.what;
    if (c.asks) {
      EXPECT_EQ(fake_ui_last_message(), "File \"" + path + "\" not written: it changed on disk since it was read")
          << c.what;
      EXPECT_EQ(read_file(path).find("let B0"), std::string::npos) << c.what << ": the other text stays";
    }
  }
}

TEST_F(FileChanged, YesOverwritesAndTheNextSaveAsksNoMore) {
  usleep(20000);
  write_file(path, "let A0 = 9\n");
  fake_ui.yes_no_answers = {1};
  ASSERT_EQ(save(), 0);
  EXPECT_NE(read_file(path).find("let B0 = 2"), std::string::npos);
  EXPECT_EQ(read_file(dir / "#a.plx~"), "let A0 = 9\n") << "the other program's text is in the backup";
  fake_ui_reset();
  // No answer is queued for this second save, since it must not ask.
  ASSERT_EQ(save(), 0);
  EXPECT_TRUE(fake_ui.questions.empty()) << "our own save is what was seen last";
}

TEST_F(FileChanged, AnotherFileOrTheFlagAsksNothing) {
  usleep(20000);
  write_file(path, "let A0 = 9\n");
  std::string other = dir / "b.plx";
  write_file(other, "let A0 = 5\n");
  ASSERT_EQ(save_file(other.c_str(), 0, 0, 0, 1), 0);
  EXPECT_TRUE(fake_ui.questions.empty()) << "b.plx was never read";
  // b.plx was just saved, so this rewrite does count as a change, and only the flag keeps the save
  // from asking.
  write_file(other, "let A0 = 6\n");
  overwrite_changed_files = 1;
  int result = save_file(other.c_str(), 0, 0, 0, 1);
  // The flag is global and is put back at once, so that later tests ask again.
  overwrite_changed_files = 0;
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(fake_ui.questions.empty()) << "plexa-batch -f";
}

}  // namespace

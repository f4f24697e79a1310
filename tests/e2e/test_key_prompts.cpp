// The key prompts of encrypted files (-x) left by ESC or ^G: a save asked for its
// key or its confirmation writes nothing, a merge asked for its key loads nothing,
// and the sheet, its messages and the files stay as they were.
#include <gtest/gtest.h>
#include <string>
#include "e2e_harness.h"

namespace {

// Leaves the prompt showing with ESC or ^G.
void cancel(E2eSession &s, char how) {
  if (how == 'g')
    s.ctrl('g');
  else
    s.type("\x1b");
}

TEST(KeyPrompts, EscapeAndCtrlGLeaveEveryKeyPromptWithNothingChanged) {
  for (char how : {'e', 'g'}) {
    SCOPED_TRACE(how == 'g' ? "^G" : "ESC");
    E2eSession s({"-x"});
    s.type("=5\n");
    s.type("\nput \"s.plx\"\n");
    ASSERT_EQ(s.row_text(0), "Enter Key: _");
    cancel(s, how);
    EXPECT_EQ(s.row_text(0), "A0 (10 2 0) [5]");
    EXPECT_EQ(s.row_text(1), "");
    EXPECT_FALSE(s.file_exists("s.plx"));
    s.type("\nput \"s.plx\"\n");
    s.type("sesame\n");
    ASSERT_EQ(s.row_text(0), "Confirm Key: _");
    cancel(s, how);
    EXPECT_EQ(s.row_text(0), "A0 (10 2 0) [5]");
    EXPECT_EQ(s.row_text(1), "");
    EXPECT_FALSE(s.file_exists("s.plx"));
    EXPECT_FALSE(s.file_exists("#s.plx~"));
    // Saved for real, then changed: a merge of the file would bring the 5 back.
    s.type("\nput \"s.plx\"\n");
    s.type("sesame\nsesame\n");
    ASSERT_TRUE(s.wait_row(1, "File \"s.plx\" written (encrypted).", 10000)) << s.dump();
    std::string saved = s.file_text("s.plx");
    s.type("=6\n");
    s.type("\nmerge \"s.plx\"\n");
    ASSERT_EQ(s.row_text(0), "Enter key: _");
    cancel(s, how);
    EXPECT_EQ(s.row_text(0), "A0 (10 2 0) [6]");
    EXPECT_EQ(s.row_text(1), "");
    EXPECT_EQ(s.file_text("s.plx"), saved);
    // The prompts still work afterwards: the merge with its key brings the 5.
    s.type("\nmerge \"s.plx\"\n");
    s.type("sesame\n");
    EXPECT_TRUE(s.wait_row(0, "A0 (10 2 0) [5]", 10000)) << s.dump();
  }
}

}  // namespace

// Questions and one-key prompts over the fake window: each is gone from the screen
// once answered or cancelled, and the unsaved-changes question without a file name
// says what its y does.
#include <gtest/gtest.h>
#include <string>
#include "files/files.h"
#include "frontend.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "window_fixture.h"

namespace {

struct PromptLinesTest : ::testing::Test {
  void SetUp() override {
    reset_window_session();
    run_line("leftstring A0 = \"a label long enough to fill the top line past the help prompt\"");
    redraw_screen();
  }
};

void press(const std::string &keys) {
  fake_keys(keys);
  fake_run_loop();
}

TEST_F(PromptLinesTest, OneKeyPromptsGoWithTheirKey) {
  struct Case {
    const char *name;
    const char *keys;
    int row;
    std::string text;
  };
  const Case cases[] = {
      {"^T then ESC", "\x14\x1b", 1, ""},
      {"^T then ^G", "\x14\x07", 1, ""},
      {"r then ESC", "r\x1b", 1, ""},
      {"r then a command: only its line stays", "rx", 1, ""},
      {"r then a wrong key: its message replaces the prompt", "rZ", 1, "Invalid region command"},
      {"? draws its prompt alone on the top line", "?", 0, "Which Screen? [a-p, q]"},
      {"and a page keeps it alone", "?b", 0, "Which Screen? [a-p, q]"},
  };
  for (const Case &c : cases) {
    SetUp();
    press(c.keys);
    EXPECT_EQ(fake_row(c.row), c.text) << c.name;
  }
}

// The question of a quit without a file name: y keeps the sheet (to save it), the
// reverse of the question with a name, where y saves; the question says so, and it
// goes once answered.
TEST_F(PromptLinesTest, TheQuestionWithoutAFileNameSaysWhatYDoes) {
  struct Case {
    const char *suffix;
    std::string question;
  };
  const Case cases[] = {
      {" before exiting",
       "Do you want a chance to save the data? [y: back to save, n: quit unsaved]"},
      {" first", "Do you want a chance to save the data? [y: back to save, n: load unsaved]"},
      {" before Spreadsheet dies",
       "Do you want a chance to save the data? [y: emergency file, n: end unsaved]"},
  };
  for (const Case &c : cases) {
    SetUp();
    cur_file[0] = '\0';
    modified = 1;
    EXPECT_THROW(check_modified(c.suffix), FakeWindowIdle);  // waiting for the answer
    EXPECT_EQ(fake_row(1), c.question) << c.suffix;
    EXPECT_LE(c.question.size(), 79u) << "fits the narrowest window";
    fake_keys("y");
    EXPECT_EQ(check_modified(c.suffix), 1) << c.suffix;
    EXPECT_EQ(fake_row(1), "") << c.suffix;
  }
  // With a file name the question is as before.
  snprintf(cur_file, sizeof cur_file, "%s", "/nonexistent-folder/x.plx");
  modified = 1;
  EXPECT_THROW(check_modified(" before exiting"), FakeWindowIdle);
  EXPECT_EQ(fake_row(1), "File \"/nonexistent-folder/x.plx\" is modified, save before exiting?");
  cur_file[0] = '\0';
}

}  // namespace

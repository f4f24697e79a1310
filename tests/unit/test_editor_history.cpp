// Tests of the line editor's history (browsing and search), RETURN, the inserted
// texts and the full-line refusals.
#include <gtest/gtest.h>
#include <string>
#include "fake_ui.h"
#include "sheet_fixture.h"
#include "formula/lexer.h"
#include "session/editor.h"
#include "session/session.h"
#include "sheet/sheet.h"

namespace {

void feed(const std::string &keys) {
  for (char c : keys)
    editor_key((signed char)c);
}

// Types a whole line from an empty command line and executes it.
void submit_line(const std::string &text) {
  editor_submit();  // no line: opens an empty one
  feed(text);
  editor_key('\r');
}

// Starts a new line in edit mode, the way ESC after RETURN does.
void open_edit_line() {
  editor_submit();
  editor_key('\x1b');
}

struct HistoryTest : ::testing::Test {
  void SetUp() override {
    reset_sheet();
    editor_reset();
  }
};

TEST_F(HistoryTest, SubmitEndsTheLineAndTheSelection) {
  editor_prefill("let A0 = 1");
  set_edit_mode();
  range_select = 1;
  editor_key('\r');
  EXPECT_EQ(line_pos, -1);
  EXPECT_EQ(range_select, 0);
  EXPECT_EQ(editor_mode, EDITOR_INSERT);
}

TEST_F(HistoryTest, SubmitWithoutALineOpensAnEmptyOne) {
  strcpy(line_buf, "left over");
  editor_submit();
  EXPECT_STREQ(line_buf, "");
  EXPECT_EQ(line_pos, 0);
  EXPECT_EQ(editor_mode, EDITOR_INSERT);
}

TEST_F(HistoryTest, BrowsingBackAndForth) {
  submit_line("one");
  submit_line("two");
  submit_line("three");
  open_edit_line();
  feed("k");
  EXPECT_STREQ(line_buf, "three");
  EXPECT_EQ(line_pos, 0);
  feed("-");
  EXPECT_STREQ(line_buf, "two");
  feed("kk");  // the oldest stays
  EXPECT_STREQ(line_buf, "one");
  feed("j");
  EXPECT_STREQ(line_buf, "two");
  feed("++");  // the newest stays
  EXPECT_STREQ(line_buf, "three");
}

TEST_F(HistoryTest, EmptyHistoryGivesAnEmptyLine) {
  editor_prefill("abc");
  set_edit_mode();
  feed("k");
  EXPECT_STREQ(line_buf, "");
  feed("j");
  EXPECT_STREQ(line_buf, "");
}

TEST_F(HistoryTest, OnlyTheLastTenSurvive) {
  for (int i = 1; i <= 12; i++)
    submit_line("line " + std::to_string(i));
  open_edit_line();
  for (int i = 12; i >= 3; i--) {
    feed("k");
    EXPECT_EQ(std::string(line_buf), "line " + std::to_string(i));
  }
  feed("k");  // line 3 is the oldest
  EXPECT_STREQ(line_buf, "line 3");
  for (int i = 4; i <= 12; i++) {
    feed("j");
    EXPECT_EQ(std::string(line_buf), "line " + std::to_string(i));
  }
  feed("j");
  EXPECT_STREQ(line_buf, "line 12");
}

TEST_F(HistoryTest, EmptyLinesAreStoredToo) {
  submit_line("let A0 = 1");
  submit_line("");
  open_edit_line();
  feed("k");
  EXPECT_STREQ(line_buf, "");
  feed("k");
  EXPECT_STREQ(line_buf, "let A0 = 1");
}

TEST_F(HistoryTest, SearchFindsNewestThenOlder) {
  submit_line("let A0 = 1");
  submit_line("label B0 = \"x\"");
  submit_line("let B1 = 2");
  submit_line("goto C3");
  open_edit_line();
  feed("/let\r");
  EXPECT_STREQ(line_buf, "let B1 = 2");
  EXPECT_EQ(line_pos, 0);
  EXPECT_EQ(editor_mode, EDITOR_EDIT);
  EXPECT_EQ(editor_mode_letter, '/');
  feed("n");
  EXPECT_STREQ(line_buf, "let A0 = 1");
  feed("n");  // nothing older matches: the oldest stays shown
  EXPECT_STREQ(line_buf, "let A0 = 1");
}

TEST_F(HistoryTest, QuestionMarkSearchesTowardsNewerLines) {
  submit_line("let A0 = 1");
  submit_line("goto C3");
  submit_line("let B1 = 2");
  submit_line("label B0 = \"x\"");
  submit_line("let C1 = 3");
  open_edit_line();
  feed("kkkkk");
  ASSERT_STREQ(line_buf, "let A0 = 1");
  feed("?let\r");
  EXPECT_STREQ(line_buf, "let B1 = 2");
  EXPECT_EQ(editor_mode, EDITOR_EDIT);
  EXPECT_EQ(editor_mode_letter, '?');
  feed("n");  // n keeps the direction of the last search
  EXPECT_STREQ(line_buf, "let C1 = 3");
  feed("n");  // nothing newer: the newest stays shown
  EXPECT_STREQ(line_buf, "let C1 = 3");
  feed("/goto\r");  // and / turns it back
  EXPECT_STREQ(line_buf, "goto C3");
  feed("?label\rn");
  EXPECT_STREQ(line_buf, "let C1 = 3");
}

TEST_F(HistoryTest, SearchWithoutMatchShowsTheOldest) {
  submit_line("one");
  submit_line("two");
  open_edit_line();
  feed("/zzz\r");
  EXPECT_STREQ(line_buf, "one");
}

TEST_F(HistoryTest, SearchWithTheSlashDeletedJustEdits) {
  submit_line("one");
  open_edit_line();
  feed("/\b\r");
  EXPECT_STREQ(line_buf, "");
  EXPECT_EQ(line_pos, 0);
  EXPECT_EQ(editor_mode, EDITOR_EDIT);
  EXPECT_EQ(editor_mode_letter, 'e');
}

TEST_F(HistoryTest, NWithoutSearchTextDoesNothing) {
  submit_line("one");
  editor_prefill("abc");
  set_edit_mode();
  feed("n");
  EXPECT_STREQ(line_buf, "abc");
}

TEST_F(HistoryTest, SearchModeKeysAreNotRecorded) {
  submit_line("one");
  editor_prefill("abcd");
  set_edit_mode();
  line_pos = 0;
  feed("x");
  feed("/on\x1b");  // back to edit mode on the search text
  EXPECT_STREQ(line_buf, "/on");
  line_pos = 0;
  feed(".");  // still the x
  EXPECT_STREQ(line_buf, "on");
}

TEST_F(HistoryTest, InsertTextAtTheCursor) {
  editor_prefill("let A0 = ");
  set_insert_mode();
  editor_insert_text("B3");
  EXPECT_STREQ(line_buf, "let A0 = B3");
  EXPECT_EQ(line_pos, 11);
}

TEST_F(HistoryTest, FullLineRefusesEveryInsert) {
  std::string full(LINE_BUF_SIZE - 1, 'a');
  editor_prefill(full.c_str());
  EXPECT_EQ(line_pos, LINE_BUF_SIZE - 1);
  set_insert_mode();
  feed("b");
  EXPECT_EQ(fake_ui.bells, 1);
  editor_insert_text("cd");
  EXPECT_EQ(fake_ui.bells, 2);
  line_pos = 5;
  feed("e");
  EXPECT_EQ(fake_ui.bells, 3);
  EXPECT_EQ(std::string(line_buf), full);
  EXPECT_EQ(line_pos, 5);
  feed("\x1b" "$a" "x");  // appending at the end
  EXPECT_EQ(std::string(line_buf), full);
  EXPECT_EQ(fake_ui.bells, 4);
  feed("\x1bR" "z");  // overwriting inside the line is fine
  EXPECT_EQ(line_buf[LINE_BUF_SIZE - 2], 'z');
  feed("y");  // but extending it is not
  EXPECT_EQ(fake_ui.bells, 5);
  EXPECT_EQ(line_buf[LINE_BUF_SIZE - 1], '\0');
}

// A line the program builds (a long formula's edit line) is kept whole, so RETURN
// does not store a cut formula; typing into it is refused, deleting is not.
TEST_F(HistoryTest, PrefillLongerThanTheTypingLimitIsKeptWhole) {
  std::string longer(LINE_BUF_SIZE + 50, 'q');
  editor_prefill(longer.c_str());
  EXPECT_EQ(std::string(line_buf), longer);
  EXPECT_EQ(line_pos, LINE_BUF_SIZE + 50);
  set_insert_mode();
  feed("b");
  EXPECT_EQ(fake_ui.bells, 1);
  EXPECT_EQ(std::string(line_buf), longer);
  feed("\x1b" "0x");
  EXPECT_EQ(std::string(line_buf), longer.substr(1));
  feed("u");
  EXPECT_EQ(std::string(line_buf), longer) << "undo brings the whole line back";
}

TEST_F(HistoryTest, KeysWithoutALineInEditModeDoNothing) {
  editor_prefill("abc");
  set_edit_mode();
  editor_abandon();
  feed("xia");
  EXPECT_EQ(line_pos, -1);
  editor_key('\r');  // RETURN opens an empty line
  EXPECT_EQ(line_pos, 0);
  EXPECT_STREQ(line_buf, "");
}

}  // namespace

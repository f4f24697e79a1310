// The message line, the yes/no question, the blocking prompt and the help screens
// over the fake window: what they draw, which keys they take, and the events they
// leave for the key reader.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "frontend.h"
#include "session/screen.h"
#include "window_fixture.h"

namespace {

struct MessagesTest : ::testing::Test {
  void SetUp() override {
    reset_window_session();
    redraw_screen();
  }
};

TEST_F(MessagesTest, AnErrorRingsAndANoteWaitsForItsTurn) {
  // An error replaces whatever row 1 shows and rings; a note is silent and is drawn only while
  // message_shown is 0. The test clears that flag by hand to let the second note through.
  show_error("Cell %s is locked", "B2");
  EXPECT_EQ(fake_row(1), "Cell B2 is locked");
  EXPECT_EQ(fake_window.bells, 1);
  show_note("Syntax error");  // a message is showing: the note is not drawn
  EXPECT_EQ(fake_row(1), "Cell B2 is locked");
  message_shown = 0;
  show_note("Syntax error");
  EXPECT_EQ(fake_row(1), "Syntax error");
  EXPECT_EQ(fake_window.bells, 1);
  show_error("%s", "");  // only the bell
  EXPECT_EQ(fake_row(1), "Syntax error");
  EXPECT_EQ(fake_window.bells, 2);
  show_error("Ends in a newline\n");  // the line stops before it
  EXPECT_EQ(fake_row(1), "Ends in a newline");
}

TEST_F(MessagesTest, TheYesNoQuestionTakesOneKey) {
  struct Case {
    const char *name;
    const char *keys;
    int answer;
    const char *message;  // row 1 afterwards, trailing blanks cut
  };
  const Case cases[] = {
      // Answered or cancelled, the question goes: it is not taken for one waiting.
      {"y", "y", 1, ""},
      {"upper-case Y", "Y", 1, ""},
      {"n", "n", 0, ""},
      {"ESC", "\x1b", -1, ""},
      {"^G", "\x07", -1, ""},
      {"another key", "x", -1, "y or n response required"},
  };
  for (const Case &c : cases) {
    reset_window_session();
    fake_keys(c.keys);
    EXPECT_EQ(ask_yes_no("Save it? "), c.answer) << c.name;
    EXPECT_EQ(fake_row(1), c.message) << c.name;
  }
}

TEST_F(MessagesTest, TheQuestionSkipsPointerMotionAndKeysWithoutCharacters) {
  fake_motion(30, 30);
  fake_key(KEY_NONE, false);  // Shift
  fake_key(KEY_HOME, false);
  fake_keys("y");
  EXPECT_EQ(ask_yes_no("Save it? "), 1);
  EXPECT_TRUE(fake_window.events.empty());
}

TEST_F(MessagesTest, AnotherEventBeforeTheAnswerStaysForTheKeyReader) {
  fake_expose();
  fake_keys("y");
  EXPECT_EQ(ask_yes_no("Save it? "), -1);
  EXPECT_EQ(fake_row(1), "Y or N keypress is required");
  // The exposure is read next, by whoever reads: here the command loop redraws.
  ASSERT_EQ(fake_window.events.size(), 1u);
  // The one event still in the fake queue is the y. The exposure was already taken from that
  // queue, so read_event has to hand it out again ahead of the key, or the redraw would be lost.
  WindowEvent next = read_event();
  EXPECT_EQ(next.kind, EVENT_EXPOSE);
  EXPECT_EQ(read_event().kind, EVENT_KEY);
}

TEST_F(MessagesTest, WithoutAWindowTheQuestionGetsNoAnswer) {
  screen_lost = 1;
  fake_keys("y");
  EXPECT_EQ(ask_yes_no("Save it? "), -1);
  EXPECT_EQ(fake_window.events.size(), 1u);  // nothing was read
  // The flag is a global and is set back here. The checks above are EXPECTs, which do not leave
  // the test on failure, so this line is reached.
  screen_lost = 0;
}

TEST_F(MessagesTest, ThePromptReadsALineOnTheTopLine) {
  struct Case {
    const char *name;
    const char *keys;
    int size;
    int echo;
    std::string answer;
    int bells;
  };
  // With size 3 there is room for two characters: a and b are kept, c and d each ring, which makes
  // two bells and the answer "ab". RETURN and newline both end the prompt.
  const Case cases[] = {
      {"typed and RETURN", "abc\r", 40, 1, "abc", 0},
      {"a backspace takes one back", "ab\bc\r", 40, 1, "ac", 0},
      {"DEL too", "ab\x7f\n", 40, 1, "a", 0},
      {"a backspace at the start rings", "\ba\r", 40, 1, "a", 1},
      {"the answer holds size - 1 characters", "abcd\r", 3, 1, "ab", 2},
      {"a control character rings", "a\x01\r", 40, 1, "a", 1},
      {"without echo the same answer", "key\r", 40, 0, "key", 0},
  };
  for (const Case &c : cases) {
    reset_window_session();
    fake_keys(c.keys);
    // The buffer serves both ways: it brings the label in and holds the answer on return.
    char buf[64] = "Key:";
    prompt_string(buf, c.size, c.echo);
    EXPECT_EQ(std::string(buf), c.answer) << c.name;
    EXPECT_EQ(fake_window.bells, c.bells) << c.name;
  }
}

// ESC and ^G leave the prompt: no answer, and the caller is told.
TEST_F(MessagesTest, EscapeAndCtrlGCancelThePrompt) {
  // What was typed before the cancel is dropped and the label is gone from the buffer as well. ESC
  // and ^G do not ring, unlike other control characters such as ^A, and the top line shows the
  // cursor cell again.
  for (const char *keys : {"ab\x1b", "ab\x07", "\x1b"}) {
    reset_window_session();
    fake_keys(keys);
    char buf[64] = "Key:";
    EXPECT_EQ(prompt_string(buf, 40, 1), nullptr) << keys;
    EXPECT_EQ(std::string(buf), "") << keys;
    EXPECT_EQ(fake_window.bells, 0) << keys;
    EXPECT_EQ(fake_row(0), "A0 (10 2 0) []") << keys;
  }
}

bool top_shown(const std::string &text) {
  // The prompt restores the top line before it returns, so row 0 cannot show what the user saw
  // while typing. The lines recorded at each flush can; the match is on the whole line.
  const std::vector<std::string> &shown = fake_window.flushed_top;
  return std::find(shown.begin(), shown.end(), text) != shown.end();
}

TEST_F(MessagesTest, ThePromptShowsTheAnswerOnlyWithEcho) {
  fake_keys("ab\b\r");
  char buf[64] = "Title:";
  prompt_string(buf, 40, 1);
  EXPECT_TRUE(top_shown("Title: _"));
  EXPECT_TRUE(top_shown("Title: ab_"));
  EXPECT_TRUE(top_shown("Title: a_"));  // the backspace blanks the last character
  EXPECT_EQ(fake_row(0), "A0 (10 2 0) []");  // the top line again afterwards
  reset_window_session();
  fake_keys("ab\r");
  char key[64] = "Key:";
  prompt_string(key, 40, 0);
  EXPECT_TRUE(top_shown("Key: _"));
  // Without echo the typed characters must not appear in any flushed line, while the buffer still
  // receives them.
  EXPECT_FALSE(top_shown("Key: a_"));
  EXPECT_FALSE(top_shown("Key: ab_"));
  EXPECT_EQ(std::string(key), "ab");
}

TEST_F(MessagesTest, TheHelpScreensAreChosenByLetter) {
  struct Case {
    const char *name;
    const char *keys;
    int row;
    const char *text;
  };
  // The title of a page stands on row 2 and that of the index on row 3. Back in the sheet, row 4
  // is sheet row 0, so its text is the bare row number "0".
  const Case cases[] = {
      {"? shows the index", "?", 3, "     Overview:"},
      {"its prompt on the top line", "?", 0, "Which Screen? [a-p, q]"},
      {"a letter shows its page", "?b", 2, "     B: Toggle Options"},
      {"upper case too", "?C", 2, "     C: Set Options"},
      {"a, or any other key, the index again", "?bz", 3, "     Overview:"},
      {"q returns to the sheet", "?bq", 4, "0"},
      {"with the top line redrawn", "?bq", 0, "A0 (10 2 0) []"},
  };
  for (const Case &c : cases) {
    reset_window_session();
    redraw_screen();
    fake_keys(c.keys);
    fake_run_loop();
    EXPECT_EQ(fake_row(c.row), c.text) << c.name;
  }
}

}  // namespace

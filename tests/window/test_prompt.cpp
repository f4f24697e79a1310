// The blocking prompt's answer over the fake window: an answer longer than the room
// right of the prompt scrolls sideways with "<" or ">" at its cut side, a prompt that
// leaves too little room scrolls with it, and answers hold UTF-8 characters whole.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "frontend.h"
#include "window_fixture.h"

namespace {

struct PromptTest : ::testing::Test {
  void SetUp() override {
    reset_window_session();
    redraw_screen();
  }
};

// Runs the prompt over the queued keys; returns the answer ("(cancelled)" for none).
std::string run_prompt(const char *prompt, int size, int echo = 1) {
  char buf[512];
  snprintf(buf, sizeof buf, "%s", prompt);
  fake_window.flushed_top.clear();
  fake_window.flushed_top_utf8.clear();
  return prompt_string(buf, size, echo) ? std::string(buf) : "(cancelled)";
}

// Row 0 as it was shown after the n-th typed key (flush 0 is the empty prompt).
std::string shown_after(size_t n) {
  const std::vector<std::string> &shown = fake_window.flushed_top_utf8;
  return n < shown.size() ? shown[n] : "(not shown)";
}

std::string letters(int n) {
  std::string text;
  for (int i = 0; i < n; i++)
    text += static_cast<char>('a' + i % 26);
  return text;
}

// "Title: " leaves 73 columns: the answer and its mark fit while they take 73; then
// the start is cut, "<" in its column, and the mark stays in the last column but one.
TEST_F(PromptTest, ALongAnswerScrollsRightOfThePrompt) {
  std::string text = letters(100);
  fake_keys(text + "\r");
  EXPECT_EQ(run_prompt("Title:", 200), text);  // more than the room, all of it taken
  EXPECT_EQ(fake_window.bells, 0);
  EXPECT_EQ(shown_after(72), "Title: " + text.substr(0, 72) + "_");
  EXPECT_EQ(shown_after(73), "Title: <" + text.substr(3, 70) + "_");
  EXPECT_EQ(shown_after(100), "Title: <" + text.substr(30, 70) + "_");
  EXPECT_EQ(fake_row(0), "A0 (10 2 0) []");  // the top line again afterwards
}

TEST_F(PromptTest, BackspacesBringTheStartBack) {
  std::string text = letters(80);
  fake_keys(text + std::string(8, '\b') + "\r");
  EXPECT_EQ(run_prompt("Title:", 200), text.substr(0, 72));
  EXPECT_EQ(shown_after(80), "Title: <" + text.substr(10, 70) + "_");
  EXPECT_EQ(shown_after(88), "Title: " + text.substr(0, 72) + "_");
}

// With less than 8 columns right of the prompt, the whole row scrolls: the prompt
// goes off at the left as the answer grows.
TEST_F(PromptTest, APromptLeavingLittleRoomScrollsWithTheAnswer) {
  reset_window_session(40, 25);
  redraw_screen();
  std::string prompt = "Input the range of the first matrix:";  // 36 columns
  fake_keys("A10:B20\r");
  EXPECT_EQ(run_prompt(prompt.c_str(), 20), "A10:B20");
  std::string line = prompt + " A10:B20_";  // 45 columns
  EXPECT_EQ(shown_after(0), prompt + " _");
  EXPECT_EQ(shown_after(7), "<" + line.substr(7));
}

// Without echo nothing of the answer shows, however long it is.
TEST_F(PromptTest, WithoutEchoOnlyTheMarkShows) {
  std::string key = letters(90);
  fake_keys(key + "\r");
  EXPECT_EQ(run_prompt("Key:", 100, 0), key);
  for (size_t n = 0; n <= key.size(); n++)
    ASSERT_EQ(shown_after(n), "Key: _") << n;
}

// A typed character beyond ASCII is taken whole, as UTF-8, and a backspace takes a
// whole character back; the answer's size counts bytes.
TEST_F(PromptTest, AnswersHoldUtf8Characters) {
  struct Case {
    const char *name;
    const char *typed;  // each character one key, as the input method gives it
    int size;
    const char *answer, *shown;  // the row after the last key before RETURN
    int bells;
  };
  const Case cases[] = {
      {"Latin-1 and beyond", "\xc3\xa9\xe2\x82\xac\r", 40, "\xc3\xa9\xe2\x82\xac",
       "Title: \xc3\xa9\xe2\x82\xac_", 0},
      {"a backspace takes the whole character", "\xc3\xa9\xe2\x82\xac\b\r", 40, "\xc3\xa9",
       "Title: \xc3\xa9_", 0},
      {"a character that does not fit in size - 1 bytes rings", "\xc3\xa9\xe2\x82\xac\r", 4,
       "\xc3\xa9", "Title: \xc3\xa9_", 1},
      {"a combining mark joins the letter before it", "e\xcc\x81x\r", 40, "e\xcc\x81x",
       "Title: e\xcc\x81x_", 0},
      {"wide characters take two columns", "\xe4\xb8\x80\xe4\xba\x8c\r", 40,
       "\xe4\xb8\x80\xe4\xba\x8c", "Title: \xe4\xb8\x80\xe4\xba\x8c_", 0},
      {"a C1 control character rings", "a\xc2\x85\r", 40, "a", "Title: a_", 1},
  };
  for (const Case &c : cases) {
    reset_window_session();
    redraw_screen();
    fake_type(c.typed);
    EXPECT_EQ(run_prompt("Title:", c.size), c.answer) << c.name;
    const std::vector<std::string> &shown = fake_window.flushed_top_utf8;
    EXPECT_EQ(shown.empty() ? "" : shown.back(), c.shown) << c.name;
    EXPECT_EQ(fake_window.bells, c.bells) << c.name;
  }
}

// A key may type more than one character (a compose sequence): all of them count.
TEST_F(PromptTest, AKeyTypingTwoCharactersAddsBoth) {
  WindowEvent event{};
  event.kind = EVENT_KEY;
  event.has_char = 1;
  event.key = 'a';
  memcpy(event.text, "a\xc3\xa9", 3);
  event.text_len = 3;
  fake_window.events.push_back(event);
  fake_keys("\r");
  EXPECT_EQ(run_prompt("Title:", 40), "a\xc3\xa9");
  EXPECT_EQ(fake_window.bells, 0);
}

// A byte that starts no character, typed alone, is refused.
TEST_F(PromptTest, ALoneByteIsRefused) {
  fake_keys("a\xc3\r");
  EXPECT_EQ(run_prompt("Title:", 40), "a");
  EXPECT_EQ(fake_window.bells, 1);
}

// Scrolling counts columns: the mark of a long answer of wide characters stays in
// the last column but one, and a wide character cut by the "<" leaves a blank.
TEST_F(PromptTest, AScrolledAnswerOfWideCharactersKeepsWholeCharacters) {
  std::string wide;
  for (int i = 0; i < 50; i++)
    wide += "\xe4\xb8\x80";  // 100 columns
  fake_type(wide + "a\r");
  EXPECT_EQ(run_prompt("Title:", 400), wide + "a");
  std::string kept;
  for (int i = 0; i < 34; i++)
    kept += "\xe4\xb8\x80";
  // The mark is the answer's column 101: the band (73 columns) shows its columns from
  // 30 on, "<" in the first, so the wide character in 30..31 is not drawn and its
  // second column stays blank.
  EXPECT_EQ(shown_after(51), "Title: < " + kept + "a_");
}

}  // namespace

// The line editor over UTF-8: a character beyond ASCII comes as its bytes, one key
// each (as the key reader hands them over), and motions, deletions, replacing,
// undo and repeat act on whole characters.
#include <gtest/gtest.h>
#include <string>
#include "fake_ui.h"
#include "formula/lexer.h"
#include "session/editor.h"
#include "session/session.h"

namespace {

void feed(const std::string &keys) {
  for (char c : keys)
    editor_key((signed char)c);
}

struct EditorUtf8 : ::testing::Test {
  void SetUp() override {
    fake_ui_reset();
    editor_reset();
    line_pos = -1;
    range_select = 0;
  }
};

// "Café €5": C a f é(2 bytes) space €(3 bytes) 5; bytes: é at 3, € at 6, 5 at 9.
const char *const CAFE = "Caf\xc3\xa9 \xe2\x82\xac" "5";

TEST_F(EditorUtf8, EditsByWholeCharacters) {
  struct Case {
    const char *name;
    int pos;
    const char *keys;
    const char *line;
    int want_pos;
  } cases[] = {
      {"h from the 5 steps over the euro", 9, "h", CAFE, 6},
      {"h twice lands on é", 9, "hh", CAFE, 5},
      {"h three times lands on é's start", 9, "hhh", CAFE, 3},
      {"l from é to the blank", 3, "l", CAFE, 5},
      {"l from the blank onto the euro", 5, "l", CAFE, 6},
      {"$ is the start of the last character", 0, "$", CAFE, 9},
      {"x deletes é whole", 3, "x", "Caf \xe2\x82\xac" "5", 3},
      {"x of the last character backs onto the euro", 9, "x", "Caf\xc3\xa9 \xe2\x82\xac", 6},
      {"X deletes the euro before the 5", 9, "X", "Caf\xc3\xa9 5", 6},
      {"r with ASCII replaces é", 3, "re", "Cafe \xe2\x82\xac" "5", 3},
      {"r with a euro replaces é", 3, "r\xe2\x82\xac", "Caf\xe2\x82\xac \xe2\x82\xac" "5", 3},
      {"a after é appends after it", 3, "a!\x1b", "Caf\xc3\xa9! \xe2\x82\xac" "5", 6},
      {"dl deletes one character", 6, "dl", "Caf\xc3\xa9 5", 6},
      {"dh deletes the character before", 6, "dh", "Caf\xc3\xa9\xe2\x82\xac" "5", 5},
      {"R writes over whole characters", 3, "R\xc3\xbc" "x\x1b", "Caf\xc3\xbcx\xe2\x82\xac" "5", 6},
      {"undo brings the character back", 3, "xu", CAFE, 3},
      {"repeat deletes the next whole character", 3, "x.", "Caf\xe2\x82\xac" "5", 3},
  };
  for (auto &c : cases) {
    SetUp();
    editor_prefill(CAFE);
    set_edit_mode();
    line_pos = c.pos;
    feed(c.keys);
    EXPECT_EQ(std::string(line_buf), c.line) << c.name;
    EXPECT_EQ(line_pos, c.want_pos) << c.name;
  }
}

TEST_F(EditorUtf8, InsertAndBackspaceTakeWholeCharacters) {
  editor_prefill("");
  set_insert_mode();
  feed(CAFE);
  EXPECT_STREQ(line_buf, CAFE);
  feed("\b\b");  // the 5 and the euro
  EXPECT_STREQ(line_buf, "Caf\xc3\xa9 ");
  feed("\x1b");  // edit mode: the cursor on the last character, the blank
  EXPECT_EQ(line_pos, 5);
  feed("h");
  EXPECT_EQ(line_pos, 3);  // on é's first byte
}

TEST_F(EditorUtf8, RepeatInsertsTheSameCharacters) {
  editor_prefill("ab");
  set_edit_mode();
  line_pos = 0;
  feed("i\xc3\xa9\x1b");  // insert é before a
  EXPECT_STREQ(line_buf, "\xc3\xa9" "ab");
  feed(".");  // again, at the cursor
  EXPECT_STREQ(line_buf, "\xc3\xa9\xc3\xa9" "ab");
}

}  // namespace

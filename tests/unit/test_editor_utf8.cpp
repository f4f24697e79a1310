// The line editor over UTF-8: a character beyond ASCII comes as its bytes, one key
// each (as the key reader hands them over), and motions, deletions, replacing,
// finds, words, undo and repeat act on whole characters.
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

// f, t, F and T read a whole character, byte by byte, and match all its bytes: é
// and è share their first byte. "étè": é at 0, t at 2, è at 3.
TEST_F(EditorUtf8, FindsMatchWholeCharacters) {
  const char *const ETE = "\xc3\xa9t\xc3\xa8";
  struct Case {
    const char *name;
    const char *line;
    int pos;
    const char *keys;
    const char *want_line;
    int want_pos;
  } cases[] = {
      {"f finds é", CAFE, 0, "f\xc3\xa9", CAFE, 3},
      {"f finds the euro", CAFE, 0, "f\xe2\x82\xac", CAFE, 6},
      {"f of a missing character stays", CAFE, 0, "f\xc3\xbc", CAFE, 0},
      {"f takes è, not the é that starts alike", ETE, 0, "f\xc3\xa8", ETE, 3},
      {"F takes é, not the è that starts alike", ETE, 3, "F\xc3\xa9", ETE, 0},
      {"F finds é before the cursor", CAFE, 9, "F\xc3\xa9", CAFE, 3},
      {"t stops on the blank before the euro", CAFE, 0, "t\xe2\x82\xac", CAFE, 5},
      {"t before an ASCII target backs over the whole euro", CAFE, 0, "t5", CAFE, 6},
      {"T stops after é", CAFE, 9, "T\xc3\xa9", CAFE, 5},
      {"T after the euro lands on the 5", CAFE, 0, "$T\xe2\x82\xac", CAFE, 9},
      {"df deletes through é", CAFE, 0, "df\xc3\xa9", " \xe2\x82\xac" "5", 0},
      {"dt deletes up to the euro", CAFE, 0, "dt\xe2\x82\xac", "\xe2\x82\xac" "5", 0},
      {"dF deletes back from é", CAFE, 9, "dF\xc3\xa9", "Caf5", 3},
      {"dT deletes back to after é", CAFE, 9, "dT\xc3\xa9", "Caf\xc3\xa9" "5", 5},
      {"cf changes through the euro", CAFE, 5, "cf\xe2\x82\xac" "=\x1b", "Caf\xc3\xa9=5", 6},
      {"repeat of df looks for the same character", "a\xc3\xa9 b\xc3\xa9 c", 0,
       "df\xc3\xa9.", " c", 0},
      {"undo of df brings it back", CAFE, 0, "df\xc3\xa9u", CAFE, 0},
      {"a key that continues no character ends the find and acts", CAFE, 0, "f\xc3l", CAFE, 1},
  };
  for (auto &c : cases) {
    SetUp();
    editor_prefill(c.line);
    set_edit_mode();
    line_pos = c.pos;
    feed(c.keys);
    EXPECT_EQ(std::string(line_buf), c.want_line) << c.name;
    EXPECT_EQ(line_pos, c.want_pos) << c.name;
    EXPECT_FALSE(editor_awaiting_key()) << c.name;
  }
}

// Word motions: letters and digits of any script are word characters, a
// combining mark stays with its letter, and « » € – and invalid bytes are
// punctuation. Positions are given as the text that starts there.
TEST_F(EditorUtf8, WordsOfOtherScripts) {
  struct Case {
    const char *name;
    const char *line;
    const char *from;
    const char *keys;
    const char *want_line;  // null: the line stays as it is
    const char *want_at;    // the cursor is where this text starts in the result
  } cases[] = {
      {"w over an accented word", "na\xc3\xafve caf\xc3\xa9", "na", "w", nullptr, "caf"},
      {"w over Greek stops at the comma", "\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82, x",
       "\xce\xbb", "w", nullptr, ","},
      {"w over Cyrillic", "\xd1\x81\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xbe \xd0\xb4\xd0\xb0",
       "\xd1\x81", "w", nullptr, "\xd0\xb4"},
      {"w stops at a guillemet", "mot\xc2\xab\xc3\xa9t\xc3\xa9\xc2\xbb", "mot", "w", nullptr,
       "\xc2\xab"},
      {"w from a guillemet to the word inside", "mot\xc2\xab\xc3\xa9t\xc3\xa9\xc2\xbb",
       "\xc2\xab", "w", nullptr, "\xc3\xa9t"},
      {"w from a digit stops at the euro", "5\xe2\x82\xac x", "5", "w", nullptr, "\xe2\x82\xac"},
      {"w from the euro over the blank", "5\xe2\x82\xac x", "\xe2\x82\xac", "w", nullptr, "x"},
      {"w stops at an en dash", "a\xe2\x80\x93" "b", "a", "w", nullptr, "\xe2\x80\x93"},
      {"w over a letter with a combining accent", "cafe\xcc\x81 x", "c", "w", nullptr, "x"},
      {"w over CJK stops at the ideographic comma",
       "\xe6\x97\xa5\xe6\x9c\xac\xe3\x80\x81\xe3\x83\x86", "\xe6\x97\xa5", "w", nullptr,
       "\xe3\x80\x81"},
      {"w stops at an invalid byte", "ab\xff" "cd", "a", "w", nullptr, "\xff"},
      {"w at the last word stays on its last character", "x caf\xc3\xa9", "caf", "w", nullptr,
       "\xc3\xa9"},
      {"b from the next word to an accented one", "na\xc3\xafve caf\xc3\xa9", "caf", "b",
       nullptr, "na"},
      {"b from inside a word to its start", "na\xc3\xafve caf\xc3\xa9", "\xc3\xa9", "b", nullptr,
       "caf"},
      {"b from after a combining accent", "x cafe\xcc\x81!", "!", "b", nullptr, "cafe"},
      {"b over a guillemet", "\xc2\xab\xc3\xa9t\xc3\xa9", "\xc3\xa9t", "b", nullptr, "\xc2\xab"},
      {"e to the last letter of an accented word", "na\xc3\xafve caf\xc3\xa9", "na", "e", nullptr,
       "e caf"},
      {"e ends on the letter, not on its accent", "cafe\xcc\x81 x", "c", "e", nullptr,
       "e\xcc\x81"},
      {"dw deletes a Greek word and its blank",
       "\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82 \xce\xba", "\xce\xbb", "dw", "\xce\xba",
       "\xce\xba"},
      {"de takes the combining accent with its letter", "cafe\xcc\x81 x", "c", "de", " x", " x"},
      {"db deletes back to the start of an accented word", "x \xc3\xa9t\xc3\xa9!", "!", "db",
       "x !", "!"},
      {"cw changes a Cyrillic word", "\xd0\xb4\xd0\xb0 x", "\xd0\xb4", "cwno \x1b", "no x",
       "x"},
  };
  for (auto &c : cases) {
    SetUp();
    editor_prefill(c.line);
    set_edit_mode();
    line_pos = static_cast<int>(std::string(c.line).find(c.from));
    feed(c.keys);
    std::string want_line = c.want_line ? c.want_line : c.line;
    EXPECT_EQ(std::string(line_buf), want_line) << c.name;
    EXPECT_EQ(line_pos, static_cast<int>(want_line.find(c.want_at))) << c.name;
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

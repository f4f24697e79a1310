// Tests of the line editor's modes and edit-mode commands, fed key by key.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "fake_ui.h"
#include "formula/lexer.h"
#include "session/editor.h"
#include "session/session.h"

namespace {

const char ESC = '\x1b';

void feed(const std::string &keys) {
  // Whether plain char is signed depends on the platform; the cast gives the same key value
  // everywhere. Keysyms such as 0xff50 do not fit in a char, so tests pass them to editor_key
  // directly.
  for (char c : keys)
    editor_key((signed char)c);
}

// Starts editing text in edit mode with the cursor at pos.
void edit_line(const char *text, int pos) {
  editor_prefill(text);
  set_edit_mode();
  // The position is set last, so that it holds whatever cursor the two calls above leave behind.
  line_pos = pos;
}

struct EditorTest : ::testing::Test {
  void SetUp() override {
    fake_ui_reset();
    editor_reset();
    // -1 means that no line is being edited; 0 would already be an open line with the cursor at
    // its start.
    line_pos = -1;
    range_select = 0;
  }
};

struct EditCase {
  // This becomes part of the gtest test name, so it must be unique in the table and use only
  // letters, digits and underscores.
  const char *name;
  const char *line;
  int pos;
  // The keys are fed one by one after the cursor is placed; "\x1b" is escape and "\b" is
  // backspace.
  const char *keys;
  const char *want_line;
  int want_pos;
  int want_mode;
};

// Positions count from 0. After x or D the cursor steps back onto a character ("ab" at 1 becomes
// "a" at 0), but a d command leaves it where the deletion began, even past the end: dl on "abc" at
// 2 gives "ab" with 2. Likewise w alone stops on the last character, while dw deletes that one
// too. A repeat starts from the current cursor: in "xlll." x leaves "bcdef" at 0, the motions go
// to 3, and the dot deletes the e there.
const EditCase edit_cases[] = {
    {"h_moves_left", "abc", 2, "h", "abc", 1, EDITOR_EDIT},
    {"h_stops_at_zero", "abc", 0, "h", "abc", 0, EDITOR_EDIT},
    {"ctrl_h_moves_left", "abc", 2, "\b", "abc", 1, EDITOR_EDIT},
    {"l_moves_right", "abc", 0, "l", "abc", 1, EDITOR_EDIT},
    {"l_never_onto_the_end", "abc", 2, "l", "abc", 2, EDITOR_EDIT},
    {"space_moves_right", "abc", 1, " ", "abc", 2, EDITOR_EDIT},
    {"zero_goes_to_start", "abc", 2, "0", "abc", 0, EDITOR_EDIT},
    {"dollar_goes_to_last_char", "abc", 0, "$", "abc", 2, EDITOR_EDIT},
    {"dollar_on_empty_line", "", 0, "$", "", 0, EDITOR_EDIT},
    {"w_over_word_and_blanks", "let a0 = 5", 0, "w", "let a0 = 5", 4, EDITOR_EDIT},
    {"w_over_punctuation_run", "a0 += 5", 3, "w", "a0 += 5", 6, EDITOR_EDIT},
    {"w_from_blanks", "a   b", 1, "w", "a   b", 4, EDITOR_EDIT},
    {"w_word_then_punctuation", "a0=5", 0, "w", "a0=5", 2, EDITOR_EDIT},
    {"w_stays_on_last_char", "let abc", 4, "w", "let abc", 6, EDITOR_EDIT},
    {"b_to_previous_word", "let a0 = 5", 4, "b", "let a0 = 5", 0, EDITOR_EDIT},
    {"b_to_start_of_this_word", "let abc", 6, "b", "let abc", 4, EDITOR_EDIT},
    {"b_over_punctuation_run", "a0+=b", 4, "b", "a0+=b", 2, EDITOR_EDIT},
    {"b_stops_at_zero", "  ab", 1, "b", "  ab", 0, EDITOR_EDIT},
    {"f_finds_character", "let a0 = 5", 0, "f=", "let a0 = 5", 7, EDITOR_EDIT},
    {"f_counts_the_cursor_char", "a=b=c", 1, "f=", "a=b=c", 1, EDITOR_EDIT},
    {"f_without_match_stays", "abc", 1, "fz", "abc", 1, EDITOR_EDIT},
    {"t_stops_before", "let a0 = 5", 0, "t=", "let a0 = 5", 6, EDITOR_EDIT},
    {"t_at_the_char_stays", "a=b", 1, "t=", "a=b", 1, EDITOR_EDIT},
    {"e_to_end_of_word", "let a0 = 5", 0, "e", "let a0 = 5", 2, EDITOR_EDIT},
    {"e_from_a_word_end_to_the_next", "let a0 = 5", 2, "e", "let a0 = 5", 5, EDITOR_EDIT},
    {"e_over_punctuation_run", "a0+=b", 1, "e", "a0+=b", 3, EDITOR_EDIT},
    {"e_at_last_char_stays", "abc", 2, "e", "abc", 2, EDITOR_EDIT},
    {"e_on_empty_line", "", 0, "e", "", 0, EDITOR_EDIT},
    {"F_finds_backwards", "a=b=c", 4, "F=", "a=b=c", 3, EDITOR_EDIT},
    {"F_passes_the_cursor_char", "a=b=c", 3, "F=", "a=b=c", 1, EDITOR_EDIT},
    {"F_without_match_stays", "abc", 2, "Fz", "abc", 2, EDITOR_EDIT},
    {"T_stops_after", "let a0 = 5", 9, "T=", "let a0 = 5", 8, EDITOR_EDIT},
    {"T_just_after_the_char_stays", "a=b", 2, "T=", "a=b", 2, EDITOR_EDIT},
    {"i_inserts_before_cursor", "abc", 1, "iX", "aXbc", 2, EDITOR_INSERT},
    {"a_appends_after_cursor", "abc", 1, "aX", "abXc", 3, EDITOR_INSERT},
    {"I_inserts_at_start", "abc", 2, "IX", "Xabc", 1, EDITOR_INSERT},
    {"A_appends_at_end", "abc", 0, "AX", "abcX", 4, EDITOR_INSERT},
    {"A_on_empty_line", "", 0, "AX", "X", 1, EDITOR_INSERT},
    {"x_deletes_at_cursor", "abc", 1, "x", "ac", 1, EDITOR_EDIT},
    {"x_on_last_char_keeps_cursor_on_a_char", "ab", 1, "x", "a", 0, EDITOR_EDIT},
    {"x_on_empty_line_does_nothing", "", 0, "x", "", 0, EDITOR_EDIT},
    {"x_on_only_char", "a", 0, "x", "", 0, EDITOR_EDIT},
    {"X_deletes_before_cursor", "abc", 2, "X", "ac", 1, EDITOR_EDIT},
    {"X_at_start_does_nothing", "abc", 0, "X", "abc", 0, EDITOR_EDIT},
    {"D_cuts_at_cursor", "abcdef", 3, "D", "abc", 2, EDITOR_EDIT},
    {"D_at_start_empties", "abc", 0, "D", "", 0, EDITOR_EDIT},
    {"r_replaces_one_char", "abc", 1, "rZ", "aZc", 1, EDITOR_EDIT},
    {"R_overwrites_then_extends", "abc", 1, "RXYZ", "aXYZ", 4, EDITOR_REPLACE},
    {"R_backspace_deletes_before", "abc", 1, "RX\b", "ac", 1, EDITOR_REPLACE},
    {"R_escape_returns_to_edit", "abc", 2, "RX\x1b", "abX", 2, EDITOR_EDIT},
    {"dw_deletes_word_and_blanks", "let a0 = 5", 0, "dw", "a0 = 5", 0, EDITOR_EDIT},
    {"dw_at_last_word_deletes_to_end", "let abc", 4, "dw", "let ", 4, EDITOR_EDIT},
    {"dh_deletes_before", "abc", 2, "dh", "ac", 1, EDITOR_EDIT},
    {"dl_deletes_at_cursor", "abc", 1, "dl", "ac", 1, EDITOR_EDIT},
    {"dl_on_last_char", "abc", 2, "dl", "ab", 2, EDITOR_EDIT},
    {"db_deletes_back_to_word_start", "let abc", 6, "db", "let c", 4, EDITOR_EDIT},
    {"df_deletes_through_char", "a=b=c", 0, "df=", "b=c", 0, EDITOR_EDIT},
    {"dt_deletes_up_to_char", "a=b=c", 0, "dt=", "=b=c", 0, EDITOR_EDIT},
    {"df_without_match_deletes_nothing", "abc", 0, "dfz", "abc", 0, EDITOR_EDIT},
    {"de_deletes_to_end_of_word", "let a0 = 5", 4, "de", "let  = 5", 4, EDITOR_EDIT},
    {"de_on_last_char_deletes_it", "abc", 2, "de", "ab", 2, EDITOR_EDIT},
    {"dF_deletes_back_through_char", "a=b=c", 4, "dF=", "a=bc", 3, EDITOR_EDIT},
    {"dT_deletes_back_to_after_char", "a=bcd", 4, "dT=", "a=d", 2, EDITOR_EDIT},
    {"dF_without_match_deletes_nothing", "abc", 2, "dFz", "abc", 2, EDITOR_EDIT},
    {"ce_changes_to_end_of_word", "let a0 = 5", 4, "ceb1", "let b1 = 5", 6, EDITOR_INSERT},
    {"d_with_no_motion_deletes_nothing", "abc", 1, "dz", "abc", 1, EDITOR_EDIT},
    {"cw_changes_a_word", "let a0 = 5", 4, "cwb1 ", "let b1 = 5", 7, EDITOR_INSERT},
    {"c_without_motion_still_inserts", "abc", 1, "czX", "aXbc", 2, EDITOR_INSERT},
    {"dot_repeats_x", "abcd", 0, "x.", "cd", 0, EDITOR_EDIT},
    {"dot_repeats_dw", "a b c", 0, "dw.", "c", 0, EDITOR_EDIT},
    {"dot_repeats_r_at_new_place", "abc", 0, "rZl.", "ZZc", 1, EDITOR_EDIT},
    {"dot_repeats_insert_with_escape", "ab", 0, "iX\x1b.", "XXab", 2, EDITOR_EDIT},
    {"dot_repeats_df", "a=b=c=d", 0, "df=.", "c=d", 0, EDITOR_EDIT},
    {"dot_repeats_dF", "a=b=c", 4, "dF=.", "ac", 1, EDITOR_EDIT},
    {"dot_before_any_change_does_nothing", "abc", 1, ".", "abc", 1, EDITOR_EDIT},
    {"motions_do_not_replace_the_repeat", "abcdef", 0, "xlll.", "bcdf", 3, EDITOR_EDIT},
    {"u_undoes_dw", "let a0", 0, "dwu", "let a0", 0, EDITOR_EDIT},
    {"u_without_change_does_nothing", "abc", 1, "u", "abc", 1, EDITOR_EDIT},
    {"unknown_key_is_ignored", "abc", 1, "Z", "abc", 1, EDITOR_EDIT},
};

// EditorTest supplies the reset before each case and WithParamInterface supplies the table row, so
// rows cannot influence each other through the editor's global state.
struct EditCaseTest : EditorTest, ::testing::WithParamInterface<EditCase> {};

TEST_P(EditCaseTest, Runs) {
  const EditCase &c = GetParam();
  edit_line(c.line, c.pos);
  feed(c.keys);
  EXPECT_STREQ(line_buf, c.want_line);
  EXPECT_EQ(line_pos, c.want_pos);
  // The mode is checked as well because some rows end while still inserting or replacing, which
  // the text and cursor alone would not show.
  EXPECT_EQ(editor_mode, c.want_mode);
}

// The lambda names each test after its row, so that a failure shows the case's name instead of an
// index.
INSTANTIATE_TEST_SUITE_P(EditMode, EditCaseTest, ::testing::ValuesIn(edit_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EditorTest, UndoTwiceRestoresTheChange) {
  edit_line("ab", 0);
  feed("x");
  EXPECT_STREQ(line_buf, "b");
  feed("u");
  EXPECT_STREQ(line_buf, "ab");
  EXPECT_EQ(line_pos, 0);
  // Undo exchanges the line with the saved one, so a second u undoes the first and the deletion is
  // back.
  feed("u");
  EXPECT_STREQ(line_buf, "b");
}

TEST_F(EditorTest, EscapeThenXOnEmptyLine) {
  editor_prefill("");
  set_insert_mode();
  // On an empty line escape has no character to step back to. The cursor must stay at 0, since -1
  // would mean an abandoned line, and x must then find nothing to delete.
  feed(std::string(1, ESC) + "x");
  EXPECT_STREQ(line_buf, "");
  EXPECT_EQ(line_pos, 0);
  EXPECT_EQ(editor_mode_letter, 'e');
}

TEST_F(EditorTest, EscapeMovesBackFromTheEnd) {
  editor_prefill("let A0 = ");
  set_insert_mode();
  feed("12");
  // The prefilled text has 9 characters and two more are typed, so the cursor stands at 11, just
  // past the end. Edit mode wants it on a character, so escape moves it to 10, the "2".
  EXPECT_EQ(line_pos, 11);
  feed(std::string(1, ESC));
  EXPECT_EQ(line_pos, 10);
  EXPECT_EQ(editor_mode, EDITOR_EDIT);
}

TEST_F(EditorTest, ModeLetters) {
  // The dot is the letter shown while no line is being edited.
  EXPECT_EQ(editor_mode_letter, '.');
  editor_prefill("abc");
  set_insert_mode();
  EXPECT_EQ(editor_mode_letter, 'i');
  feed(std::string(1, ESC));
  EXPECT_EQ(editor_mode_letter, 'e');
  feed("R");
  EXPECT_EQ(editor_mode_letter, 'R');
  // Escape first leaves replace mode, because there a slash would simply overwrite a character. In
  // edit mode it discards "abc" and starts a new line holding just the slash.
  feed(std::string(1, ESC) + "/");
  EXPECT_EQ(editor_mode_letter, '/');
  EXPECT_STREQ(line_buf, "/");
  EXPECT_EQ(line_pos, 1);
}

TEST_F(EditorTest, InsertModeKeys) {
  editor_prefill("ab");
  set_insert_mode();
  // Inserting from the middle shows that the rest of the line moves along: X and Y give "aXYb"
  // with the cursor at 3, and backspace removes the Y before it.
  line_pos = 1;
  feed("XY\b");
  EXPECT_STREQ(line_buf, "aXb");
  EXPECT_EQ(line_pos, 2);
  editor_key(4);  // control characters are inserted too
  // The literal is split because a hex escape takes every hex digit that follows: "\x04b" would be
  // a single character.
  EXPECT_STREQ(line_buf, "aX\x04" "b");
  editor_key(0xff50);  // a keysym is no character
  EXPECT_STREQ(line_buf, "aX\x04" "b");
}

TEST_F(EditorTest, RepeatSkipsKeysymsTypedInInsertMode) {
  edit_line("ab", 0);
  feed("i");
  editor_key(0xff50);  // Home while inserting: neither inserted nor replayed
  // The first insertion leaves "Xab" with the cursor at 1, and the dot inserts another X there and
  // ends at 2.
  feed(std::string("X") + ESC + ".");
  EXPECT_STREQ(line_buf, "XXab");
  EXPECT_EQ(line_pos, 2);
}

// Text typed into a new line is no change: '.' after it has nothing to repeat,
// neither the typing nor (from an earlier line) its keys appended to a change.
TEST_F(EditorTest, DotAfterOnlyTypingDoesNothing) {
  struct Case {
    const char *earlier;  // an earlier line's keys ending in RETURN, or ""
    const char *typed;
    const char *want;
  };
  // In the last case x turns "ab" into "a" and RETURN ends that line. After "def" and escape the
  // cursor is on the f, so the repeated x leaves "de".
  const Case cases[] = {
      {"", "abc\x1b.", "abc"},
      {"", "xyz\x1b.", "xyz"},
      {"ab\x1bx\r", "def\x1b.", "de"},  // the x of the earlier line repeats, once
  };
  for (const Case &c : cases) {
    // The reset also forgets the last recorded change, which would otherwise be repeated in the
    // next case.
    editor_reset();
    line_pos = -1;
    set_insert_mode();
    feed(c.earlier);
    feed(c.typed);
    // With a negative position the buffer no longer belongs to an open line, so a marker that
    // matches no expected text takes its place.
    EXPECT_EQ(line_pos >= 0 ? std::string(line_buf) : "(abandoned)", c.want) << c.typed;
  }
}

TEST_F(EditorTest, TypingWithoutALineOpensOne) {
  // The fixture left line_pos at -1, so the first key has to open an empty line before it can be
  // inserted.
  set_insert_mode();
  feed("5");
  EXPECT_STREQ(line_buf, "5");
  EXPECT_EQ(line_pos, 1);
}

TEST_F(EditorTest, CommandsThatReadAKeyWaitForIt) {
  // Two-key entries such as "df" still wait, because the motion after d needs its own character.
  // The b that follows completes each of them, either as the character asked for or, after d and
  // c, as a motion.
  for (const char *command : {"f", "t", "r", "d", "c", "df", "ct"}) {
    edit_line("abc", 0);
    feed(command);
    EXPECT_TRUE(editor_awaiting_key()) << command;
    feed("b");
    EXPECT_FALSE(editor_awaiting_key()) << command;
  }
}

TEST_F(EditorTest, RepeatBufferHoldsAtMost199Keys) {
  edit_line("", 0);
  // All 250 characters reach the line, but recording stops at 199 keys: the i and 198 of the x.
  feed("i" + std::string(250, 'x') + ESC);
  EXPECT_EQ(strlen(line_buf), 250u);
  feed(".");  // "i" and 198 x: the ESC was not recorded
  EXPECT_EQ(strlen(line_buf), 250u + 198u);
  // The replay has no escape at its end, so the editor is left inserting.
  EXPECT_EQ(editor_mode, EDITOR_INSERT);
}

TEST_F(EditorTest, QAndEscapeAbandonInEditMode) {
  for (const char *keys : {"q", "\x1b"}) {
    edit_line("let A0 = 1", 3);
    // A selection is marked as active so that the check below can show that abandoning the line
    // clears it.
    range_select = 1;
    feed(keys);
    EXPECT_EQ(line_pos, -1) << keys;
    EXPECT_EQ(range_select, 0) << keys;
  }
  edit_line("", 0);
  // k recalls the previous line from the history; had an abandoned line been stored, "let A0 = 1"
  // would appear here.
  feed("k");  // nothing was stored in the history
  EXPECT_STREQ(line_buf, "");
}

}  // namespace

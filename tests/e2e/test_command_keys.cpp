// The command loop's keys in the real window: counts, motions, the pre-filled
// command lines, the one-key prompts and their refusals, the shell escape without
// a terminal, and quitting.
#include <gtest/gtest.h>
#include <string>
#include "e2e_harness.h"
#include "raw_keys.h"

namespace {

// The top line of the cursor cell when it is empty, in the default column format.
std::string empty_cell(const std::string &name) { return name + " (10 2 0) []"; }

TEST(CommandKeys, CountsRepeatMotions) {
  E2eSession s;
  s.type("12j");
  EXPECT_EQ(s.row_text(0), empty_cell("A12"));
  s.ctrl('u');
  s.type("j");
  EXPECT_EQ(s.row_text(0), empty_cell("A16"));
  s.ctrl('u');
  s.ctrl('u');
  s.type("j");
  EXPECT_EQ(s.row_text(0), empty_cell("A32"));
  s.type("3l");
  EXPECT_EQ(s.row_text(0), empty_cell("D32"));
  s.type("0");  // no count typed: column A
  EXPECT_EQ(s.row_text(0), empty_cell("A32"));
  s.type("^");
  EXPECT_EQ(s.row_text(0), empty_cell("A0"));
}

TEST(CommandKeys, ArrowKeysAndVi) {
  E2eSession s;
  s.key("Down");
  s.key("Down");
  s.key("Right");
  EXPECT_EQ(s.row_text(0), empty_cell("B2"));
  s.type("k");
  s.type("h");
  EXPECT_EQ(s.row_text(0), empty_cell("A1"));
  s.type(" ");
  EXPECT_EQ(s.row_text(0), empty_cell("B1"));
  s.key("Home");
  EXPECT_EQ(s.row_text(0), empty_cell("A0"));
}

struct PrefillCase {
  const char *name;
  const char *keys;
  const char *top_line;
  const char *message;  // row 1 afterwards
};

TEST(CommandKeys, PrefilledLines) {
  const PrefillCase cases[] = {
      {"equals", "=", "i> let A0 = _", ""},
      {"label", "\"", "i> label A0 = \"_", ""},
      {"leftstring", "<", "i> leftstring A0 = \"_", ""},
      {"rightstring", ">", "i> rightstring A0 = \"_", ""},
      {"goto", "g", "i> goto [v] _", ""},
      {"picture_format", "F", "i> fmt [format] A0 \"_", ""},
      {"column_format", "f", "i> format [for column] A _", "Current format is 10 2 0"},
      {"columns_format", "3f", "i> format [for columns] A:C _", "Current format is 10 2 0"},
      // 81 characters: the window's edge cuts the last one
      {"set", "S", "i> set _",
       "Options:byrows,bycols,iterations=n,tblstyle=(0|tbl|latex|slatex|tex|frame),<MORE"},
      {"dot_starts_a_number", ".", "i> let A0 = ._", ""},
  };
  for (const PrefillCase &c : cases) {
    E2eSession s;
    s.type(c.keys);
    EXPECT_EQ(s.row_text(0), c.top_line) << c.name;
    EXPECT_EQ(s.row_text(1), c.message) << c.name;
  }
}

TEST(CommandKeys, ReturnOpensAnEmptyLineAndCtrlGAbandonsIt) {
  E2eSession s;
  s.type("\n");
  EXPECT_EQ(s.row_text(0), "i> _");
  s.type("abc");
  EXPECT_EQ(s.row_text(0), "i> abc_");
  s.ctrl('g');
  EXPECT_EQ(s.row_text(0), empty_cell("A0"));
}

TEST(CommandKeys, EscapeThenQAbandonsTheLine) {
  E2eSession s;
  s.type("=12\x1b");
  EXPECT_EQ(s.row_text(0), "e> let A0 = 12_");
  s.type("q");
  EXPECT_EQ(s.row_text(0), empty_cell("A0"));
}

// '.' repeats the last change command; text typed into a new line is none, so '.'
// after it leaves the line as it is (the last case shows '.' repeating an x).
TEST(CommandKeys, DotWithoutAnEarlierChangeDoesNothing) {
  struct Case {
    const char *keys;  // typed into the empty line RETURN opens
    const char *want;
  };
  const Case cases[] = {
      {"abc\x1b.", "e> abc_"},
      {"xyz\x1b.", "e> xyz_"},
      {"abc\x1bx.", "e> a_"},
  };
  for (const Case &c : cases) {
    E2eSession s;
    s.type("\n");
    s.type(c.keys);
    EXPECT_EQ(s.row_text(0), c.want) << c.keys;
  }
}

TEST(CommandKeys, CursorKeysMoveWhileALineIsEdited) {
  E2eSession s;
  s.type("=");
  s.key("Down");
  s.key("Right");
  EXPECT_EQ(s.row_text(0), "i> let A0 = _");
  s.ctrl('v');  // the cursor cell's name
  EXPECT_EQ(s.row_text(0), "i> let A0 = B1_");
}

TEST(CommandKeys, TabSelectsARangeIntoTheLine) {
  E2eSession s;
  s.type("l3j=@sum(");
  EXPECT_EQ(s.row_text(0), "i> let B3 = @sum(_");
  s.type("\t");  // anchored at B3
  s.key("Up");
  s.key("Up");
  s.key("Up");
  s.key("Left");
  s.type("\t");
  EXPECT_EQ(s.row_text(0), "i> let B3 = @sum(A0:B3 _");
  s.type("\x08)");
  EXPECT_EQ(s.row_text(0), "i> let B3 = @sum(A0:B3)_");
}

TEST(CommandKeys, CloseParenthesisEndsTheSelection) {
  E2eSession s;
  s.type("2j=@max(\t");
  s.key("Down");
  s.key("Right");
  s.type(")");
  EXPECT_EQ(s.row_text(0), "i> let A2 = @max(A2:B3)_");
}

struct RefusalCase {
  const char *name;
  const char *keys;
  char ctrl;  // a control key sent before keys, or 0
  const char *message;
};

TEST(CommandKeys, RefusedKeysSayWhy) {
  const RefusalCase cases[] = {
      {"unknown_letter", "Z", 0, "No such command (Z)"},
      {"unknown_control", "", 'k', "No such command (^K)"},
      {"toggle_q", "q", 't', "Invalid toggle command"},
      {"end_of_block_z", "z", 'e', "Invalid ^E command"},
      {"region_z", "rz", 0, "Invalid region command"},
      {"increment_nothing", "+", 0, ""},
  };
  for (const RefusalCase &c : cases) {
    E2eSession s;
    if (c.ctrl)
      s.ctrl(c.ctrl);
    s.type(c.keys);
    EXPECT_EQ(s.row_text(1), c.message) << c.name;
    EXPECT_EQ(s.row_text(0), empty_cell("A0")) << c.name;
  }
}

TEST(CommandKeys, OneKeyPromptsShowTheirChoices) {
  E2eSession s;
  s.ctrl('t');
  EXPECT_EQ(s.row_text(1), "Toggle: a:auto,c:cell,e:ext funcs,n:numeric,t:top,x:encrypt,$:pre-scale,<MORE>");
  s.type("\x1b");
  s.type("r");
  EXPECT_EQ(s.row_text(1), "Range: x:erase v:value c:copy f:fill d:def u:undef s:show l:lock U:unlock F:fmt");
  s.type("\x1b");
  EXPECT_EQ(s.row_text(1), "");
}

TEST(CommandKeys, TogglesReportTheirNewState) {
  E2eSession s;
  struct Step {
    const char *key;
    const char *message;
  } steps[] = {
      {"a", "Automatic recalculation disabled."}, {"A", "Automatic recalculation enabled."},
      {"n", "Numeric input enabled."},             {"N", "Numeric input disabled."},
      {"c", "Cell highlighting disabled."},        {"c", "Cell highlighting enabled."},
      {"e", "External functions enabled."},        {"$", "Prescale enabled."},
      {"$", "Prescale disabled."},                 {"r", "Down row after new line"},
      {"r", "Right column after new line"},        {"r", "No action after new line"},
      {"z", "Row and column limits set"},          {"l", "Autolabel disabled."},
      {"m", "Automatic recalculation disabled."},
  };
  for (const Step &step : steps) {
    s.ctrl('t');
    s.type(step.key);
    EXPECT_EQ(s.row_text(1), step.message) << step.key;
  }
  s.ctrl('t');
  s.type("\x1b");  // nothing toggled: the prompt goes with its key all the same
  EXPECT_EQ(s.row_text(1), "");
}

TEST(CommandKeys, TopLineToggle) {
  E2eSession s;
  s.ctrl('t');
  s.type("t");
  EXPECT_EQ(s.row_text(1), "Top line disabled.");
  s.type("j");
  EXPECT_EQ(s.row_text(0), "");
  s.type("=");  // an edited line still shows
  EXPECT_EQ(s.row_text(0), "i> let A1 = _");
}

TEST(CommandKeys, NumericModeDigitsStartAnEntry) {
  E2eSession s({"-n"});
  s.type("5");
  EXPECT_EQ(s.row_text(0), "i> let A0 = 5_");
  s.type("7");  // further digits are typed into the line
  EXPECT_EQ(s.row_text(0), "i> let A0 = 57_");
  s.ctrl('g');
  s.type("lll");
  EXPECT_EQ(s.row_text(0), empty_cell("D0"));
  s.ctrl('u');
  s.type("0");  // after ^U a digit counts, and 0 goes to column A
  EXPECT_EQ(s.row_text(0), empty_cell("A0"));
  s.type("-");
  EXPECT_EQ(s.row_text(0), "i> let A0 = -_");
}

TEST(CommandKeys, BytesAboveAsciiAreWeird) {
  E2eSession s;
  press_unmapped_keysym(XK_Egrave);  // Latin-1 200, which arrives as -56
  s.wait_idle();
  s.read();
  // the message ends in the newline of its text, drawn as the font's glyph for it
  EXPECT_EQ(s.row_text(1).substr(0, 28), "Weird character, decimal -56") << s.dump();
}

TEST(CommandKeys, MessageLastsOneKey) {
  E2eSession s;
  s.type("Z");
  EXPECT_EQ(s.row_text(1), "No such command (Z)");
  s.type("j");
  EXPECT_EQ(s.row_text(1), "");
}

// Without a terminal (as here, and from a desktop menu) the command is asked for on
// the top line and its output shows in a page of the window.
TEST(CommandKeys, ShellEscapeWithoutATerminal) {
  E2eSession s;
  s.type("!");
  EXPECT_EQ(s.row_text(0), "! _");
  s.type("echo hi; echo there\n");
  EXPECT_EQ(s.row_text(0), "Lines 1-3 of 3   j k space b: scroll, q: back");
  EXPECT_EQ(s.row_text(2), "! echo hi; echo there");
  EXPECT_EQ(s.row_text(3), "hi");
  EXPECT_EQ(s.row_text(4), "there");
  s.type("q");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) []");
  EXPECT_EQ(s.stdout_text(), "");
  EXPECT_TRUE(s.running());
}

TEST(CommandKeys, OnlyAValidToggleCountsAsAChange) {
  {
    E2eSession s;
    s.ctrl('t');
    s.type("q");  // invalid: nothing changed, so q quits at once
    press_key_and_leave(XK_q);
    EXPECT_EQ(s.wait_exit(), 0);
  }
  E2eSession s;
  s.ctrl('t');
  s.type("a");  // a change: q asks about it first
  s.type("q");
  EXPECT_TRUE(s.running());
}

TEST(CommandKeys, QuitKeysEndAnUnchangedSheet) {
  struct Case {
    const char *name;
    KeySym key, modifier;
  } cases[] = {{"q", XK_q, 0}, {"Q", XK_q, XK_Shift_L}, {"ctrl_c", XK_c, XK_Control_L}};
  for (const Case &c : cases) {
    E2eSession s;
    press_key_and_leave(c.key, c.modifier);
    EXPECT_EQ(s.wait_exit(), 0) << c.name;
  }
}

}  // namespace

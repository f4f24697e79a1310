// The sheet display as a person sees it: values in column and picture formats,
// ERROR and INVALID, asterisks, labels with alignment, fill and overflow, hidden
// rows and columns, the top line's forms and the ^R/^X highlighting.
#include <gtest/gtest.h>
#include "e2e_harness.h"

// Text columns of the fields of a sheet with default widths: A at 4, B at 14 ...
static std::string field(E2eSession &s, int row, int col, int width = 10) {
  // Blanks count in the returned text, so a test sees the alignment too. The offset holds while
  // the row numbers take four columns and the columns to the left keep width 10.
  return s.screen.text[row].substr(4 + 10 * col, width);
}

// Column C is 5 wide here, so D starts at 4 + 10 + 10 + 5 = 29 and not at 34. A3 gets a label
// first and a value second, and keeps both.
static const char *const cells_sheet =
    "let A0 = 1/0\n"
    "let B0 = A0+1\n"
    "format C 5 2 0\n"
    "let C0 = 123456789\n"
    "let D0 = 3.14159\n"
    "leftstring A1 = \"A label that overflows\"\n"
    "let D1 = 7\n"
    "rightstring A2 = \"\\-\"\n"
    "label B2 = \"mid\"\n"
    "rightstring C2 = \"right\"\n"
    "leftstring A3 = \"ab\"\n"
    "let A3 = 5\n"
    "leftstring B4 = \"Too long for its cell\"\n"
    "let C4 = 1\n"
    "fmt D4 \"#,##0.0\"\n"
    "let D4 = 1234.56\n";

TEST(Display, CellsInTheirFormats) {
  E2eSession s({"cells.plx"}, {{"cells.plx", cells_sheet}});
  s.type("l");  // past the title
  struct Case {
    const char *name;
    // Here row is a screen row: sheet row 0 stands on row 4, below the top lines and the column
    // header. The start is 4 + 10 * col, which is right for A to C; D is reached by starting at C
    // with width 15 (5 + 10).
    int row, col, width;
    const char *text;
  } cases[] = {
      {"division by zero", 4, 0, 10, "     ERROR"},
      {"reference to an error", 4, 1, 10, "   INVALID"},
      {"number too wide for width 5", 4, 2, 5, "*****"},
      {"fixed with 2 places", 4, 2, 15, "*****      3.14"},
      {"label overflowing up to a value", 5, 0, 35, "A label that overflows         7.00"},
      {"fill pattern exactly to the width", 6, 0, 10, "----------"},
      {"centred label", 6, 1, 10, "   mid    "},
      {"right-aligned label", 6, 2, 10, "right"},
      {"value and short left label in one field", 7, 0, 10, "ab    5.00"},
      {"label cut before a neighbour's value", 8, 1, 10, "Too long f"},
      {"picture format beside a width-5 column", 8, 2, 15, " 1.00   1,234.6"},
  };
  for (const Case &c : cases) {
    std::string shown = s.screen.text[c.row].substr(4 + 10 * c.col, c.width);
    // Trailing blanks are dropped unless the expected text ends in one. "right" can then be
    // compared over 10 columns though C is 5 wide, while "   mid    " keeps its 3 + 3 + 4 columns
    // and so proves the centring.
    while (!shown.empty() && shown.back() == ' ' && std::string(c.text).back() != ' ')
      shown.pop_back();
    EXPECT_EQ(shown, c.text) << c.name;
  }
}

TEST(Display, TopLineForms) {
  E2eSession s({"cells.plx"}, {{"cells.plx", cells_sheet}});
  // The keys are moves from where the case before left the cursor, so the order of the cases
  // matters: "hhj" goes from C0 to A1, and "jlll" from A3 to D4.
  struct Case {
    const char *name;
    const char *keys;
    const char *top;
  } cases[] = {
      {"formula", "l", "B0 (10 2 0) [A0+1]"},
      {"column format", "l", "C0 (5 2 0) [123456789]"},
      {"left label", "hhj", "A1 (10 2 0) <\"A label that overflows\""},
      {"fill label", "j", "A2 (10 2 0) >\"\\-\""},
      {"centred label", "l", "B2 (10 2 0) |\"mid\""},
      {"label and value", "hj", "A3 (10 2 0) <\"ab\" [5]"},
      {"picture format", "jlll", "D4 (#,##0.0) [1234.56]"},
      {"empty cell", "j", "D5 (10 2 0) []"},
  };
  for (const Case &c : cases) {
    s.type(c.keys);
    EXPECT_EQ(s.row_text(0), c.top) << c.name;
  }
}

TEST(Display, HiddenRowsAndColumnsTakeNoRoom) {
  E2eSession s({"hidden.plx"}, {{"hidden.plx",
                                 "let A0 = 1\nlet B0 = 2\nlet C0 = 3\nlet A2 = 4\n"
                                 "hide B\nhide 1\n"}});
  s.type("l");
  // C takes the place of B: a header letter stands in the middle of its column, at 4 + 5 = 9 for A
  // and at 19 for the next one shown.
  EXPECT_EQ(s.row_text(3), "         A         C         D         E         F         G         H");
  EXPECT_EQ(s.row_text(4), "0         1.00      3.00");
  EXPECT_EQ(s.row_text(5), "2         4.00");
  // the cursor stepped over the hidden column onto C
  EXPECT_EQ(s.row_text(0), "C0 (10 2 0) [3]");
  // From C0, h skips B to A0, j skips row 1 to A2, and the last h stays put because A is the first
  // column.
  s.type("hjh");
  EXPECT_EQ(s.row_text(0), "A2 (10 2 0) [4]");
}

TEST(Display, CtrlRHighlightsPlainNumbersForOneRedraw) {
  E2eSession s({"mixed.plx"}, {{"mixed.plx", "let A0 = 5\nlet B0 = A0*2\n"}});
  // The cursor's own box is inverse as well, so it would hide the difference tested here.
  s.type("jj");  // cursor away from row 0
  s.ctrl('r');
  // Column 10 is the first digit of "5.00", which fills 10 to 13 of A's field.
  EXPECT_TRUE(s.inverse_at(4, 10));   // A0 holds a plain number
  EXPECT_FALSE(s.inverse_at(4, 20));  // B0 is a formula
  s.type("l");
  EXPECT_FALSE(s.inverse_at(4, 10));
}

TEST(Display, CtrlXShowsFormulasForOneRedraw) {
  E2eSession s({"mixed.plx"}, {{"mixed.plx", "let A0 = 5\nlet B0 = A0*2\n"}});
  s.type("jj");
  s.ctrl('x');
  // A formula is replaced by its text, while A0, a plain number, keeps its formatted value.
  EXPECT_EQ(field(s, 4, 1), "      A0*2");  // right-aligned, in normal video like labels
  EXPECT_EQ(field(s, 4, 0), "      5.00");
  s.type("l");
  EXPECT_EQ(field(s, 4, 1), "     10.00");
}

TEST(Display, ANumberOverASpilledLabelCutsIt) {
  E2eSession s;
  s.type("<long label that spills over\n");
  ASSERT_EQ(s.row_text(4), "0   long label that spills over");
  // "long label" is exactly the 10 columns of A, so the value in B0 must also wipe the rest of the
  // label, which ran on past B.
  s.type("l=5\n");
  EXPECT_EQ(s.row_text(4), "0   long label      5.00");
}

TEST(Display, RowNumbersWidenAtAThousandRows) {
  E2eSession s({"long.plx"}, {{"long.plx", "let A1200 = 1\n"}});
  s.type("1000j");
  EXPECT_EQ(s.row_text(13), "1000");
  // Column 3 holds the last digit of 1000, so the inverse row number of the cursor's row must
  // reach one column further than for three digits.
  EXPECT_TRUE(s.inverse_at(13, 3));
}

TEST(Display, TheEditPositionShowsInverse) {
  E2eSession s;
  // ESC ends inserting, so the prompt turns from "i>" to "e>" and the position falls back onto the
  // last letter: l, e, t stand at 3 to 5 and the end mark at 6.
  s.type("\nlet\x1b");
  EXPECT_EQ(s.row_text(0), "e> let_");
  EXPECT_TRUE(s.inverse_at(0, 5));
  EXPECT_FALSE(s.inverse_at(0, 6));
  s.type("a");  // appending: the mark at the end
  EXPECT_TRUE(s.inverse_at(0, 6));
  EXPECT_FALSE(s.inverse_at(0, 5));
}

TEST(Display, ALongEditedLineScrollsSideways) {
  E2eSession s;
  std::string text;
  for (int i = 0; i < 10; i++)
    text += "let A" + std::to_string(i) + " = ";  // 90 characters
  s.type("\n" + text);
  // The cut start costs the prompt its place: "<" at column 0, characters 13 to 89 at 1 to 77, and
  // the mark at 78.
  EXPECT_EQ(s.row_text(0), "<" + text.substr(13, 77) + "_");
  EXPECT_TRUE(s.inverse_at(0, 78));
  // The literal is split because a hex escape takes every hex digit that follows, and would
  // swallow the 0.
  s.type("\x1b" "0");
  // Back at the start the prompt returns, 76 characters fill columns 3 to 78, and ">" at 79 tells
  // that more follows.
  EXPECT_EQ(s.row_text(0), "e> " + text.substr(0, 76) + ">");
  EXPECT_TRUE(s.inverse_at(0, 3));
}

TEST(Display, FiveDigitRowNumbersWidenTheMargin) {
  E2eSession s({"long.plx"}, {{"long.plx", "let A10010 = 7\n"}});
  s.type("10010j");
  int row = -1;
  for (int r = 4; r < s.screen.rows; r++)
    if (s.row_text(r).rfind("10010", 0) == 0)
      row = r;
  ASSERT_GE(row, 0) << s.dump();
  EXPECT_EQ(s.row_text(row), "10010       7.00");  // a blank after the number
  EXPECT_EQ(s.row_text(3).substr(0, 12), "           A");
  EXPECT_TRUE(s.inverse_at(row, 6));  // the cursor box starts after the margin
  EXPECT_TRUE(s.inverse_at(row, 15));
  EXPECT_FALSE(s.inverse_at(row, 16));
}

TEST(Display, RangeSelectionHighlightsAndNamesTheRange) {
  E2eSession s({"r.plx"}, {{"r.plx", "let A0 = 1\nlet B1 = 2\n"}});
  s.type("=\t");
  s.key("Down");  // the cursor keys move the cursor while the line is edited
  s.key("Right");
  EXPECT_TRUE(s.inverse_at(4, 4));    // A0, highlighted
  EXPECT_TRUE(s.inverse_at(5, 4));    // A1: an empty position of the range
  EXPECT_FALSE(s.inverse_at(4, 24));  // C0 lies outside
  EXPECT_FALSE(s.inverse_at(6, 4));   // so does A2
  s.expose();  // a redraw by the key reader keeps the default-range line
  EXPECT_EQ(s.row_text(1), "Default range:  A0:B1");
  // The line still edits A0 although the selection moved the cursor to B1.
  EXPECT_EQ(s.row_text(0), "i> let A0 = _");
}

TEST(Display, ExposureRedrawsEverything) {
  E2eSession s({"r.plx"}, {{"r.plx", "let A0 = 1\nlet B1 = 2\n"}});
  s.type("l");
  std::string before = s.dump();
  s.expose();
  EXPECT_EQ(s.dump(), before);
}

TEST(Display, CellCursorOptionOffDrawsNoBox) {
  E2eSession s;
  s.ctrl('t');
  s.type("c");
  EXPECT_EQ(s.row_text(1), "Cell highlighting disabled.");
  int row, col;
  EXPECT_FALSE(s.find_cursor(&row, &col)) << s.dump();
  s.type("l");
  EXPECT_FALSE(s.find_cursor(&row, &col)) << s.dump();
  s.ctrl('t');
  s.type("c");
  // The assertion comes first because row and col have no value until a cursor is found. Column 14
  // then shows that the move to B worked while no box was drawn.
  ASSERT_TRUE(s.find_cursor(&row, &col));
  EXPECT_EQ(col, 14);
}

TEST(Display, TopLineOptionOffLeavesRowZeroBlankExceptWhileEditing) {
  E2eSession s;
  s.ctrl('t');
  s.type("t");
  EXPECT_EQ(s.row_text(0), "");
  s.type("=");
  EXPECT_EQ(s.row_text(0), "i> let A0 = _");
}

TEST(Display, AColumnWiderThanTheWindowShowsAlone) {
  // widths are limited to the window when set, so the window shrinks afterwards
  E2eSession s({"wide.plx"}, {{"wide.plx", "format A 74 2 0\nlet A0 = 5\n"}});
  s.resize(60, 26);
  s.type("h");  // past the title
  EXPECT_EQ(s.screen.cols, 60);
  // The letter is centred on the full width of 74, not on the part that fits: 4 + 74 / 2 = 41.
  EXPECT_EQ(s.row_text(3), std::string(41, ' ') + "A");
  EXPECT_EQ(s.row_text(0), "A0 (74 2 0) [5]");
  s.type("l");
  EXPECT_EQ(s.row_text(0), "B0 (10 2 0) []");
  EXPECT_EQ(s.row_text(3).substr(0, 10), "         B");
  s.type("h");
  EXPECT_EQ(s.row_text(3), std::string(41, ' ') + "A");
}

TEST(Display, TopLineOfStringExpressionsAndLockedCells) {
  E2eSession s({"s.plx"}, {{"s.plx", "leftstring A0 = \"hi\"\nlabel A1 = A0#\"!\"\n"
                                     "let B0 = 2\nlock B0\nlock A0\n"}});
  s.type("j");
  // Braces mark a string expression, where a constant label stands in quotes.
  EXPECT_EQ(s.row_text(0), "A1 (10 2 0) |{A0#\"!\"}");
  EXPECT_EQ(s.row_text(5), "1      hi!");
  s.type("kl");
  EXPECT_EQ(s.row_text(0), "B0 (10 2 0) [2] locked");
  s.type("h");
  // A label without a value leaves two blanks before "locked", while after a value there is one.
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) <\"hi\"  locked");
}

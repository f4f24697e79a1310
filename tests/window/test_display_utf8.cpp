// UTF-8 labels on the sheet display, drawn into the fake window by display columns:
// alignment, centring, spill, cutting (never half a wide character), fill labels,
// pictures with text beyond ASCII, and the top line.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "session/screen.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "window_fixture.h"

namespace {

struct DisplayUtf8 : ::testing::Test {
  void SetUp() override { reset_window_session(); }
};

std::string sheet_row(int screen_row) {
  std::string s = fake_row_utf8(screen_row);
  return s.size() > 4 ? s.substr(4) : "";  // the row numbers are ASCII
}

TEST_F(DisplayUtf8, LabelsCountDisplayColumns) {
  struct Case {
    const char *name;
    std::vector<const char *> lines;
    std::string row4;
  };
  const Case cases[] = {
      {"right-aligned", {"rightstring A0 = \"Caf\xc3\xa9\""}, "      Caf\xc3\xa9"},
      {"centred", {"label A0 = \"\xce\xb1\xce\xb2\""}, "    \xce\xb1\xce\xb2"},
      {"a combining accent takes no column", {"rightstring A0 = \"Cafe\xcc\x81\""}, "      Cafe\xcc\x81"},
      {"spill stops at a filled cell, cut by columns",
       {"leftstring A0 = \"\xc3\xa9t\xc3\xa9 \xc3\xa0 Z\xc3\xbcrich\"", "let B0 = 1"},
       "\xc3\xa9t\xc3\xa9 \xc3\xa0 Z\xc3\xbcri      1.00"},
      {"a wide character cut in half leaves a blank",
       {"format A 5 2 0", "leftstring A0 = \"\xe4\xb8\x80\xe4\xb8\x80\xe4\xb8\x80\"", "let B0 = 1"},
       "\xe4\xb8\x80\xe4\xb8\x80       1.00"},
      {"fill label of a three-byte character", {"leftstring A0 = \"\\\xe2\x80\x94\""},
       "\xe2\x80\x94\xe2\x80\x94\xe2\x80\x94\xe2\x80\x94\xe2\x80\x94\xe2\x80\x94\xe2\x80\x94\xe2\x80\x94"
       "\xe2\x80\x94\xe2\x80\x94"},
      {"a picture with a euro sign fits by columns", {"let A0 = 1234", "fmt A0 \"\xe2\x82\xac#,##0\""},
       "    \xe2\x82\xac" "1,234"},
  };
  for (const Case &c : cases) {
    reset_window_session();
    for (const char *line : c.lines)
      run_line(line);
    cursor_row = 5;  // keep the cursor box off row 0
    redraw_screen();
    EXPECT_EQ(sheet_row(4), c.row4) << c.name;
  }
}

TEST_F(DisplayUtf8, WideCharactersTakeTwoColumns) {
  run_line("format A 5 2 0");
  run_line("leftstring A0 = \"\xe4\xb8\x80\xe4\xb8\x80\xe4\xb8\x80\"");  // 6 columns in 5
  run_line("let B0 = 1");
  cursor_row = 5;
  redraw_screen();
  EXPECT_EQ(fake_window.chars[4][4], "\xe4\xb8\x80");
  EXPECT_EQ(fake_window.chars[4][5], "");  // its second column
  EXPECT_EQ(fake_window.chars[4][8], " ");  // the third does not fit: a blank
  EXPECT_EQ(fake_window.chars[4][15], "1");  // B0 where it always is
}

TEST_F(DisplayUtf8, TheTopLineShowsTheLabel) {
  run_line("label A0 = \"Caf\xc3\xa9 \xe2\x82\xac" "5\"");
  redraw_screen();
  EXPECT_NE(fake_row_utf8(0).find("\"Caf\xc3\xa9 \xe2\x82\xac" "5\""), std::string::npos) << fake_row_utf8(0);
}

// A line break inside a label (read from a CSV file) shows as one mark, a column
// wide, on the sheet and on the top line.
TEST_F(DisplayUtf8, ALineBreakShowsAsItsMark) {
  run_line("leftstring A0 = \"two\"\\n\"lines\"");
  run_line("rightstring B1 = \"a\"\\n\"b\"");
  redraw_screen();
  EXPECT_EQ(sheet_row(4), "two\xe2\x86\xb5lines");
  EXPECT_EQ(sheet_row(5), "                 a\xe2\x86\xb5" "b");
  EXPECT_NE(fake_row_utf8(0).find("\"two\xe2\x86\xb5lines\""), std::string::npos) << fake_row_utf8(0);
}

// The edited line counts display columns: the block cursor covers the character at
// the edit position whole (both columns of a wide one, a letter with its combining
// mark), and the "_" follows the last column.
TEST_F(DisplayUtf8, TheEditedLineCountsColumns) {
  struct Case {
    const char *name;
    const char *typed;  // after the RETURN that opens a line
    std::string top, inverse;
  };
  const Case cases[] = {
      {"typing: the mark after a two-byte letter", "Caf\xc3\xa9", "i> Caf\xc3\xa9_", ".......#"},
      {"after ESC: on that letter", "Caf\xc3\xa9\x1b", "e> Caf\xc3\xa9_", "......#"},
      {"moved back over it", "Caf\xc3\xa9!\x1bh", "e> Caf\xc3\xa9!_", "......#"},
      {"on a combining mark: its letter", "Cafe\xcc\x81\x1b", "e> Cafe\xcc\x81_", "......#"},
      {"a wide character: both its columns", "\xe4\xb8\x80\xe4\xba\x8c\x1b",
       "e> \xe4\xb8\x80\xe4\xba\x8c_", ".....##"},
      {"the mark after wide characters", "\xe4\xb8\x80\xe4\xba\x8c",
       "i> \xe4\xb8\x80\xe4\xba\x8c_", ".......#"},
  };
  for (const Case &c : cases) {
    reset_window_session();
    redraw_screen();
    fake_keys("\r");
    fake_type(c.typed);
    fake_run_loop();
    EXPECT_EQ(fake_row_utf8(0), c.top) << c.name;
    EXPECT_EQ(fake_inverse_row(0), c.inverse) << c.name;
  }
}

TEST_F(DisplayUtf8, TheCursorOnACombiningMarkShowsItsLetterWhole) {
  fake_keys("\r");
  fake_type("Cafe\xcc\x81\x1b");
  fake_run_loop();
  EXPECT_EQ(fake_window.chars[0][6], "e\xcc\x81");
  EXPECT_TRUE(fake_inverse_at(0, 6));
}

// A long line of wide characters scrolls by columns: the mark stays in the last
// column but one, and a character cut by the "<" or the ">" is not drawn in half.
TEST_F(DisplayUtf8, ALongLineOfWideCharactersScrollsByColumns) {
  std::string wide;
  for (int i = 0; i < 50; i++)
    wide += "\xe4\xb8\x80";  // 100 columns after "i> "
  auto times = [](int n) {
    std::string s;
    for (int i = 0; i < n; i++)
      s += "\xe4\xb8\x80";
    return s;
  };
  fake_keys("\r");
  fake_type(wide);
  fake_run_loop();
  // The line's 104 columns from its column 25 on: "<" there, the wide character in
  // 25..26 not drawn, then those from 27 to 102 and the mark in column 78.
  EXPECT_EQ(fake_row_utf8(0), "< " + times(38) + "_");
  EXPECT_EQ(fake_inverse_row(0), std::string(78, '.') + "#");
  fake_keys("\x1b" "0");  // the start: "e> ", 38 of them in columns 3..78, ">" in 79
  fake_run_loop();
  EXPECT_EQ(fake_row_utf8(0), "e> " + times(38) + ">");
  EXPECT_EQ(fake_inverse_row(0), "...##");
  fake_keys("l");  // one more column would not fit before ">": a blank before it
  fake_keys("i!");
  fake_run_loop();
  EXPECT_EQ(fake_row_utf8(0), "i> " + std::string("\xe4\xb8\x80!") + times(36) + " >");
}

}  // namespace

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

}  // namespace

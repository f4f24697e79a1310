// Wide (East Asian) characters in the real window: with a cell font that has a
// double-width partner of its height (9x18 and 18x18ja, 18x18ko), each is drawn
// from the partner over its two columns; one that no partner has shows U+FFFD and
// a blank. The harness reads with the same fonts.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "e2e_harness.h"

namespace {

const char *const CELL_FONT = "-misc-fixed-medium-r-normal--18-120-100-100-c-90-iso10646-1";

struct WideFonts : ::testing::Environment {
  void SetUp() override {
    setenv("E2E_FONT", CELL_FONT, 1);
    setenv("E2E_WIDE_FONTS",
           "-misc-fixed-medium-r-normal-ja-18-120-100-100-c-180-iso10646-1,"
           "-misc-fixed-medium-r-normal-ko-18-120-100-100-c-180-iso10646-1",
           1);
  }
};
const auto *const wide_fonts = ::testing::AddGlobalTestEnvironment(new WideFonts);

// The UTF-8 row from the first sheet column on (text column 4), trailing blanks
// cut. The second column of a wide character reads as nothing.
std::string sheet_row(E2eSession &s, int row) {
  std::string text = s.screen.utf8.at(row).substr(4);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(WideCharacters, DrawnFromTheDoubleWidthFont) {
  E2eSession s({"-fn", CELL_FONT, "w.plx"},
               {{"w.plx",
                 "leftstring A0 = \"\xe4\xb8\xad\xe6\x96\x87 ok\"\n"   // 中文 ok
                 "leftstring A1 = \"x\xea\xb0\x80y\"\n"                // x가y: from the Korean font
                 "rightstring A2 = \"\xe4\xb8\xad\"\n"                 // right-aligned: columns 8-9
                 "leftstring A3 = \"\xf0\x9f\x98\x80!\"\n"             // U+1F600: no partner has it
                 "let B1 = 7\n"}});
  s.type("jjjjj");  // the cursor off the rows read
  s.read();
  EXPECT_EQ(sheet_row(s, 4), "\xe4\xb8\xad\xe6\x96\x87 ok") << s.dump();
  EXPECT_EQ(sheet_row(s, 5), "x\xea\xb0\x80y            7.00") << s.dump();
  EXPECT_EQ(sheet_row(s, 6), "        \xe4\xb8\xad") << s.dump();
  EXPECT_EQ(sheet_row(s, 7), "\xef\xbf\xbd !") << s.dump();
  s.type("kkkkk");  // the cell cursor over the wide characters: inverted, read the same
  s.read();
  EXPECT_EQ(sheet_row(s, 4), "\xe4\xb8\xad\xe6\x96\x87 ok") << s.dump();
}

}  // namespace

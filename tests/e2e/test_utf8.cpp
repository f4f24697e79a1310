// UTF-8 in the real window: "Café €5" typed through the X input method and read back
// by the glyphs of the font's ISO 10646 face; a UTF-8 file shown with its labels
// aligned, centred and spilling by display columns.
#include <gtest/gtest.h>
#include <string>
#include "e2e_harness.h"
#include "raw_keys.h"

namespace {

// The UTF-8 row from text column col on, trailing blanks cut.
std::string utf8_from(E2eSession &s, int row, size_t col) {
  std::string text = s.screen.utf8.at(row);
  size_t at = 0;
  for (size_t c = 0; c < col && at < text.size(); c++) {  // columns, not bytes
    at++;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
      at++;
  }
  text = text.substr(at);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(Utf8Window, TypedThroughTheInputMethod) {
  E2eSession s;
  s.type("<Caf");
  press_unmapped_keysym(XK_eacute);
  s.wait_idle();
  s.type(" ");
  press_unmapped_keysym(XK_EuroSign);
  s.wait_idle();
  s.type("5\n");
  s.read();
  EXPECT_EQ(utf8_from(s, 4, 4), "Caf\xc3\xa9 \xe2\x82\xac" "5") << s.dump();
  EXPECT_EQ(utf8_from(s, 0, 0), "A0 (10 2 0) <\"Caf\xc3\xa9 \xe2\x82\xac" "5\"") << s.dump();
  s.type("\nput \"a.plx\"\n");
  EXPECT_NE(s.file_text("a.plx").find("leftstring A0 = \"Caf\xc3\xa9 \xe2\x82\xac" "5\"\n"),
            std::string::npos)
      << s.file_text("a.plx");
}

TEST(Utf8Window, EditingMovesByCharacters) {
  E2eSession s;
  s.type("<x");
  press_unmapped_keysym(XK_eacute);
  s.wait_idle();
  s.type("y\x1bhhx\n");  // back over y and é, delete x
  s.read();
  EXPECT_EQ(utf8_from(s, 4, 4), "\xc3\xa9y") << s.dump();
}

TEST(Utf8Window, AUtf8FileShowsByColumns) {
  E2eSession s({"u.plx"}, {{"u.plx",
                            "label A0 = \"Caf\xc3\xa9\"\n"
                            "rightstring B0 = \"\xe2\x82\xac" "5\"\n"
                            "leftstring A1 = \"\xc3\xa9t\xc3\xa9 \xc3\xa0 Z\xc3\xbcrich, pr\xc3\xa8s du lac\"\n"
                            "let C1 = 1\n"
                            "label A2 = \"\xce\xb1\xce\xb2\xce\xa9\"\n"}});
  s.type("jjj");  // past the title, the cursor off the rows read
  s.read();
  // A0 centred: (10 - 4) / 2 = 3 blanks; B0 right-aligned in columns 14..23
  EXPECT_EQ(utf8_from(s, 4, 4), "   Caf\xc3\xa9           \xe2\x82\xac" "5") << s.dump();
  // spills over B1 (empty), cut at C1 by columns, not bytes
  EXPECT_EQ(utf8_from(s, 5, 4), "\xc3\xa9t\xc3\xa9 \xc3\xa0 Z\xc3\xbcrich, pr\xc3\xa8s d      1.00") << s.dump();
  EXPECT_EQ(utf8_from(s, 6, 4), "   \xce\xb1\xce\xb2\xce\xa9") << s.dump();
}

}  // namespace

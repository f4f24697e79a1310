// One sitting of a new user: open the example budget, change a number and a
// formula, add a row total with a selected range, save through the File menu and
// quit; the saved file holds the changes.
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include "e2e_harness.h"
#include "raw_keys.h"

namespace {

std::string example(const char *name) {
  const char *dir = getenv("PLEXA_EXAMPLES");
  std::ifstream in(std::string(dir ? dir : "examples") + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(UserSession, EditSaveAndQuit) {
  E2eSession s({"budget.plx"}, {{"budget.plx", example("budget.plx")}});
  s.type("l3j");  // B3, the planned food
  EXPECT_EQ(s.row_text(0), "B3 (12 2 0) [420]");
  s.type("=450\n");
  EXPECT_EQ(s.row_text(0), "B3 (12 2 0) [450]");
  s.type("le");  // C3 holds a number; its let line is edited
  EXPECT_EQ(s.row_text(0), "e> let C3 = 463.5_");
  s.type("0wwwD");  // edit mode: the cursor to "463.5" and cut it
  s.type("a470\n");
  EXPECT_EQ(s.row_text(0), "C3 (12 2 0) [470]");
  s.type("6j=@sum(");  // C9: a new total over C2:C5, pointed at with the cursor
  for (int i = 0; i < 4; i++)
    s.key("Up");
  s.type("\t");  // anchored at C5
  for (int i = 0; i < 3; i++)
    s.key("Up");
  s.type(")\n");
  s.type("7j");  // the cursor was left on C2 by the pointing
  EXPECT_EQ(s.row_text(0), "C9 (12 2 0) [@sum(C2:C5)]");
  s.type("/fp");  // File, Put
  EXPECT_EQ(s.row_text(0), "i> put [\"dest\" range] \"_");
  s.type("saved.plx\"\n");
  ASSERT_TRUE(s.file_exists("saved.plx"));
  std::string saved = s.file_text("saved.plx");
  EXPECT_NE(saved.find("let B3 = 450\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("let C3 = 470\n"), std::string::npos) << saved;
  press_key_and_leave(XK_q);
  EXPECT_EQ(s.wait_exit(), 0);
}

}  // namespace

// The toggles of ^T and of the option menus that a save writes mark the sheet
// modified (the statements are tests/unit/test_modified_marks.cpp).
#include <gtest/gtest.h>
#include <string>
#include "database_text.h"
#include "menus/menu_layout.h"
#include "menus/menus.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "window_fixture.h"

namespace {

std::string saved_text() {
  std::string text = database_text();
  // Everything from the last "goto " on is cut, so a difference there cannot pass for a changed
  // option; without one, rfind gives npos and the whole text stays.
  return text.substr(0, text.rfind("goto "));
}

TEST(SavedToggles, MarkTheSheetModified) {
  struct { const char *name; bool more; int item; } cases[] = {
      {"automatic recalculation", false, OPTION_AUTO}, {"numeric input", false, OPTION_NUMERIC},
      {"top line", false, OPTION_TOP},                 {"cell cursor", false, OPTION_CELL},
      {"prescale", true, MORE_PRESCALE},               {"external functions", true, MORE_EXTFUN},
      {"return action", true, MORE_NL_ACTION},         {"limits", true, MORE_LIMITS},
  };
  for (auto &c : cases) {
    reset_window_session();
    cursor_row = 3;
    // Zeroed before the menu call, so a value above 0 afterwards comes from the toggle and not
    // from the setup.
    modified = 0;
    std::string before = saved_text();
    if (c.more)
      more_options_menu(c.item);
    else
      option_menu(c.item);
    EXPECT_NE(saved_text(), before) << c.name << ": the case changes nothing";
    EXPECT_GT(modified, 0) << c.name;
  }
  // The last case leaves modified set and its option switched; tests run later in the same process
  // share these globals.
  reset_window_session();
}

}  // namespace

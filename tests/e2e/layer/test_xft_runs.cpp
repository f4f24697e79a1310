// The Xft runs of the main window drawn straight through the window layer (no
// program around it) in the harness's Xvfb, read back with the harness: a run over
// glyphs that still wait replaces them, in the same colour and in the other, a run of
// blanks over cleared cells leaves them white, a run after a clear and after an
// inverted box draws on what the server shows.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "e2e_harness.h"
#include "e2e_internal.h"
#include "frontend.h"
#include "session/screen.h"
#include "session/window.h"
#include "x11/x11_private.h"

// --- what the window program has besides the quiet front end (tests/quiet/) ---
void update_screen(int) {}
void draw_top_line() {}
void fatal_error(const char *message) {
  fprintf(stderr, "%s\n", message);
  exit(1);
}
int save_without_dialogue() { return 0; }

namespace {

const char *const XFT_FONT = "DejaVu Sans Mono:pixelsize=16";

// Opens the window once, in the Xft font, and waits for its first exposure.
void open_window() {
  static bool opened;
  if (opened)
    return;
  opened = true;
  setenv("E2E_FONT", XFT_FONT, 1);
  setenv("DISPLAY", e2e_display_name(), 1);
  font_name = XFT_FONT;
  static char name[] = "test_xft_runs";
  char *argv[] = {name, nullptr};
  open_screen(1, argv);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose && event.xexpose.count == 0)
      break;
  }
}

// The window as the harness reads it, once everything drawn has reached it.
E2eScreen read_window() {
  screen_flush();
  XSync(display, False);
  E2eScreen screen;
  e2e_decode_window(main_window, &screen);
  return screen;
}

std::string cells(const E2eScreen &s, int row, int col, int n) { return s.text.at(row).substr(col, n); }

void draw(int row, int col, const char *text, TextAttr attr = TEXT_NORMAL) {
  draw_text(row, col, text, static_cast<int>(strlen(text)), attr);
}

TEST(XftRuns, ARunOverWaitingGlyphsReplacesThem) {
  open_window();
  clear_rows_below(0);
  struct Case {
    const char *name;
    TextAttr first, second;
  } cases[] = {
      {"normal over normal", TEXT_NORMAL, TEXT_NORMAL},
      {"inverse over normal", TEXT_NORMAL, TEXT_INVERSE},
      {"normal over inverse", TEXT_INVERSE, TEXT_NORMAL},
      {"inverse over inverse", TEXT_INVERSE, TEXT_INVERSE},
  };
  int row = 4;
  for (const Case &c : cases) {
    draw(row, 10, "WWWWWWWW", c.first);  // waits for the flush
    draw(row, 12, "ab  cd", c.second);   // over the middle of it, in the same flush
    E2eScreen s = read_window();
    EXPECT_EQ(cells(s, row, 10, 8), "WWab  cd") << c.name;
    EXPECT_EQ(s.inverse[row][11], c.first == TEXT_INVERSE) << c.name;
    EXPECT_EQ(s.inverse[row][13], c.second == TEXT_INVERSE) << c.name;
    row++;
  }
}

TEST(XftRuns, BlanksAndClearsLeaveTheCellsWhite) {
  open_window();
  clear_rows_below(0);
  draw(10, 0, "first text");
  read_window();
  draw(10, 0, "          ");  // blanks over drawn cells: they must be painted white
  E2eScreen s = read_window();
  EXPECT_EQ(cells(s, 10, 0, 10), "          ");
  draw(11, 0, "kept");
  clear_rows(11, 11);
  draw(11, 2, "  ");  // blanks on the cleared row: nothing to paint
  draw(11, 4, "new");
  s = read_window();
  EXPECT_EQ(cells(s, 11, 0, 7), "    new");
  // an inverted box on cleared cells, then text over it in the normal colours
  clear_rows(12, 12);
  invert_box(12, 0, 6);
  draw(12, 1, "over");
  s = read_window();
  EXPECT_EQ(cells(s, 12, 1, 4), "over");
  EXPECT_FALSE(s.inverse[12][2]);
}

TEST(XftRuns, RowsOfAnotherRunWaitApart) {
  open_window();
  clear_rows_below(0);
  // two rows drawn in turns: each row's glyphs go when the other row's come
  for (int k = 0; k < 3; k++) {
    draw(14, k * 5, "row14", k % 2 ? TEXT_INVERSE : TEXT_NORMAL);
    draw(15, k * 5, "row15");
  }
  E2eScreen s = read_window();
  EXPECT_EQ(cells(s, 14, 0, 15), "row14row14row14");
  EXPECT_EQ(cells(s, 15, 0, 15), "row15row15row15");
  EXPECT_TRUE(s.inverse[14][6]);
  EXPECT_FALSE(s.inverse[14][1]);
}

}  // namespace

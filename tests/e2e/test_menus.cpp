// The line menus as a person uses them: opened by "/" and by mouse button 3, moved
// through by arrow keys, letters and the pointer, and every item's effect on the
// command line, the options, the message line and the sheet.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cstdlib>
#include <string>
#include "e2e_harness.h"

// Labels stand two blanks apart, so a label's column follows from the text before it: here Range
// is at 0, Column/Row at 7, Option at 19 and Redo at 60 to 63. The pointer tests aim at these
// columns, so a reworded or reordered label moves their targets too.
static const char *const main_labels = "Range  Column/Row  Option  File  Graph  Matrix  Quit  Undo  Redo";
static const char *const range_labels =
    "Erase  Value  Copy  Fill  Define  Undefine  Show  Sort  Lock  Unlock  Fmt";
static const char *const rowcol_labels =
    "Insert  Append  Delete  Pull  Remove  Hide  Show  Format  Filter";
static const char *const option_labels =
    "Auto  Numeric  Top  Cell  Encrypt  Auto-Label  Set  MORE_OPTIONS";
// Reached by "/om": the letter m picks MORE_OPTIONS in the option menu, whereas in the main menu
// it picks Matrix.
static const char *const more_labels = "Pre-scale  Ext-funcs  NL-action  Row/Col-Limits  Set  Titles";
static const char *const file_labels = "Get  Put  Write  Table  Merge  Combine  Directory";

// The label of a menu row that is drawn inverted (the highlighted item).
static std::string highlighted(E2eSession &s) {
  // Collects every inverted character of row 1, using the string index as the screen column. No
  // highlight gives an empty string, and two highlighted labels would come back run together, so
  // comparing with a single label also proves that nothing else on the row is inverted.
  std::string row = s.screen.text[1], label;
  for (size_t c = 0; c < row.size(); c++)
    if (s.inverse_at(1, int(c)))
      label += row[c];
  return label;
}

// A connection of the test's own for pointer motion and covering windows.
struct TestDisplay {
  // Opens the display the harness reports and closes it when the object goes out of scope.
  // XOpenDisplay returns null on failure, hence the test in the destructor.
  Display *dpy = XOpenDisplay(e2e_display_name());
  ~TestDisplay() {
    if (dpy)
      XCloseDisplay(dpy);
  }
};

// Pixel size of one character cell of the program's window.
static void cell_size(E2eSession &s, Display *dpy, int *w, int *h) {
  // Works the cell size out from the window's current pixel size and the character grid in the
  // harness's screen, so the tests need not assume a font. The divisions are whole-number ones,
  // and a screen with no rows counts as one row to avoid dividing by zero.
  XWindowAttributes a;
  XGetWindowAttributes(dpy, s.window, &a);
  *w = a.width / s.screen.cols;
  *h = a.height / (s.screen.rows > 0 ? s.screen.rows : 1);
}

// Moves the pointer to pixel (x, y) of the program's window without clicking.
static void move_pointer(E2eSession &s, int x, int y) {
  TestDisplay t;
  // ASSERT_NE leaves only this function, which has to return void for it; the calling test carries
  // on with the failure recorded.
  ASSERT_NE(t.dpy, nullptr);
  int rx, ry;
  Window child;
  // XTest takes positions relative to the root window, so the point is translated from the
  // program's window first. The -1 in the motion event means the screen the pointer is already on.
  XTranslateCoordinates(t.dpy, s.window, DefaultRootWindow(t.dpy), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(t.dpy, -1, rx, ry, CurrentTime);
  // The server must have handled the motion before waiting for the program, otherwise the wait
  // could end before the event has reached it.
  XSync(t.dpy, False);
  s.wait_idle();
}

// --- opening, drawing and closing ---

TEST(MenuRoutine, SlashOpensTheMainMenuAndEscClosesIt) {
  E2eSession s;
  s.type("/");
  EXPECT_EQ(s.row_text(1), main_labels);
  EXPECT_EQ(s.row_text(2), "Erase  Value  Copy  Fill  Define  Undefine  Show  Sort  Lock  Unlock  Fmt");
  EXPECT_EQ(highlighted(s), "Range");
  s.type("\x1b");
  EXPECT_EQ(s.row_text(1), "");
  EXPECT_EQ(s.row_text(2), "");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) []");  // the top line is drawn again
  // Row 3 holds the column headings; the A in its tenth position shows that the sheet is in place
  // once the menu has gone.
  EXPECT_EQ(s.row_text(3).substr(0, 10), "         A");
}

// Each case starts a new session with Range highlighted and sends its keys one by one. For example
// Left, Right goes from Range round to Redo and back to Range. A null help means that only the
// highlight and the labels are checked.
TEST(MenuRoutine, CursorKeysWrapAndJump) {
  struct Case {
    const char *name;
    std::vector<const char *> keys;
    const char *label;
    const char *help;
  } cases[] = {
      {"Left on the first wraps to the last", {"Left"}, "Redo", "Redo the change last undone (U)"},
      {"Right on the last wraps to the first", {"Left", "Right"}, "Range", nullptr},
      {"Right steps on", {"Right"}, "Column/Row",
       "Insert  Append  Delete  Pull  Remove  Hide  Show  Format  Filter"},
      {"Down jumps to the last", {"Right", "Down"}, "Redo", nullptr},
      {"Up jumps to the first", {"Down", "Up"}, "Range", nullptr},
      {"Home does nothing", {"Right", "Home"}, "Column/Row", nullptr},
  };
  for (const Case &c : cases) {
    E2eSession s;
    s.type("/");
    for (const char *k : c.keys)
      s.key(k);
    EXPECT_EQ(highlighted(s), c.label) << c.name;
    if (c.help) {
      EXPECT_EQ(s.row_text(2), c.help) << c.name;
    }
    EXPECT_EQ(s.row_text(1), main_labels) << c.name;
  }
}

// The first key of several cases only moves the highlight away from where the tested key should
// take it. In "jk", j goes to Redo first, so that k ending on Range proves a jump; k alone would
// pass even if it did nothing.
TEST(MenuRoutine, LettersMoveLikeTheCursorKeys) {
  struct Case {
    const char *name;
    const char *keys;
    const char *label;
  } cases[] = {
      {"h back, wrapping", "h", "Redo"},
      {"space back", "l ", "Range"},
      {"l on", "ll", "Option"},
      {"^F on", "\x06", "Column/Row"},
      {"^B back", "l\x02", "Range"},
      {"j last", "j", "Redo"},
      {"^N last", "\x0e", "Redo"},
      {"k first", "jk", "Range"},
      {"^P first", "j\x10", "Range"},
  };
  for (const Case &c : cases) {
    E2eSession s;
    s.type(std::string("/") + c.keys);
    EXPECT_EQ(highlighted(s), c.label) << c.name;
  }
}

// Two steps right of Range is Option, so Return has to open the option menu, which starts on its
// own first item, Auto.
TEST(MenuRoutine, ReturnTakesTheHighlightedItem) {
  E2eSession s;
  s.type("/");
  s.key("Right");
  s.key("Right");
  s.type("\n");
  EXPECT_EQ(s.row_text(1), option_labels);
  EXPECT_EQ(highlighted(s), "Auto");
}

// The whole label row is compared, which tells the submenus apart even where they share items such
// as Show or Set. In "om" the second letter is already read by the option menu.
TEST(MenuRoutine, InitialsInEitherCaseChooseAnItem) {
  struct Case {
    const char *name;
    const char *keys;
    const char *labels;
  } cases[] = {
      {"r Range", "r", range_labels},
      {"R Range", "R", range_labels},
      {"c Column/Row", "c", rowcol_labels},
      {"o Option", "o", option_labels},
      {"F File", "F", file_labels},
      {"more options from the option menu", "om", more_labels},
      {"g Graph", "g", "Type  X  A  B  C  D  E  F  Reset  View  Options"},
      {"m Matrix", "m", "Transpose  Addition  Subtraction  Multiplication  Invert"},
  };
  for (const Case &c : cases) {
    E2eSession s;
    s.type(std::string("/") + c.keys);
    EXPECT_EQ(s.row_text(1), c.labels) << c.name;
  }
}

TEST(MenuRoutine, AnUnknownLetterRingsTheTerminalBellAndKeepsTheMenu) {
  E2eSession s;
  // Moving to Column/Row first lets the test tell a highlight that stays put from one that falls
  // back to the first item.
  s.type("/l");
  s.type("z");
  EXPECT_EQ(s.row_text(1), main_labels);
  EXPECT_EQ(highlighted(s), "Column/Row");
  // The exact match means one bell for the z and nothing else on stderr, so the valid l before it
  // must have been silent.
  EXPECT_EQ(s.stderr_text(), "\a");
  s.type("\x07");  // ^G cancels like ESC
  EXPECT_EQ(s.row_text(1), "");
}

// In a menu h and l are movement keys, so they cannot serve as initials for Hide or Lock. Only h
// is tried here: from Insert the first h wraps to Filter and the second steps to Format.
TEST(MenuRoutine, NavigationLettersShadowHideAndLock) {
  E2eSession s;
  s.type("/c");
  s.type("hh");  // from Insert back to Filter, then Format, not Hide
  EXPECT_EQ(s.row_text(1), rowcol_labels);
  EXPECT_EQ(highlighted(s), "Format");
  EXPECT_EQ(s.row_text(2), "Set the output format");
}

TEST(MenuRoutine, EscInASubmenuReopensTheMainMenu) {
  E2eSession s;
  s.type("/f");
  // Stops here if the file menu did not open, because the ESC below would then close the main menu
  // and the later failures would mislead.
  ASSERT_EQ(s.row_text(1), file_labels);
  s.type("\x1b");
  EXPECT_EQ(s.row_text(1), main_labels);
  // The reopened main menu starts at Range again, not at File, the item that led to the submenu.
  EXPECT_EQ(highlighted(s), "Range");
  s.type("o\x1b");
  EXPECT_EQ(s.row_text(1), main_labels);
  s.type("\x1b");
  EXPECT_EQ(s.row_text(1), "");
}

TEST(MenuRoutine, QuitEndsTheProgram) {
  E2eSession s;
  // The sheet is untouched, so quitting asks nothing and the exit status can be awaited at once.
  s.type("/q");
  EXPECT_EQ(s.wait_exit(), 0);
}

// --- the pointer ---

TEST(MenuPointer, MotionOverALabelHighlightsItAndAClickOnTopChoosesIt) {
  E2eSession s;
  s.type("/");
  TestDisplay t;
  int w, h;
  cell_size(s, t.dpy, &w, &h);
  // "Option" starts at column 19.
  move_pointer(s, 20 * w, h + h / 2);
  // Column 20 is the second character of Option, and one and a half cell heights down is the
  // middle of row 1. Motion alone moves the highlight and changes the help line without opening
  // anything.
  EXPECT_EQ(highlighted(s), "Option");
  EXPECT_EQ(s.row_text(2), "Auto  Numeric  Top  Cell  Encrypt  Auto-Label  Set  MORE_OPTIONS");
  // The click lands on row 0, above the labels, and still takes the highlighted item.
  s.click(20, 0);
  EXPECT_EQ(s.row_text(1), option_labels);
}

TEST(MenuPointer, MotionAtTheTopEdgeChangesNothing) {
  E2eSession s;
  s.type("/");
  move_pointer(s, 60 * 9, 5);
  EXPECT_EQ(highlighted(s), "Range");
  TestDisplay t;
  int w, h;
  cell_size(s, t.dpy, &w, &h);
  // Column 60 is where Redo starts, so the highlight would leave Range if a height of 9 pixels
  // counted. The next move, one pixel lower, does count: the boundary lies between 9 and 10.
  move_pointer(s, 60 * w, 9);
  EXPECT_EQ(highlighted(s), "Range");
  // The labels take up 64 columns, so column 70 is past the end of Redo.
  move_pointer(s, 70 * w, 10);  // right of the last label: the last item
  EXPECT_EQ(highlighted(s), "Redo");
}

TEST(MenuPointer, AClickBelowTheMenuRowCancels) {
  E2eSession s;
  s.type("/");
  // Row 3 lies below both the labels on row 1 and the help line on row 2.
  s.click(20, 3);
  EXPECT_EQ(s.row_text(1), "");
  EXPECT_EQ(s.row_text(0), "A0 (10 2 0) []");
  EXPECT_TRUE(s.running());
}

TEST(MenuPointer, ButtonThreeOpensTheMainMenuAndItsQuitQuits) {
  E2eSession s;
  // The third argument is the mouse button. The click is made in the middle of the sheet, yet the
  // menu appears on row 1 as it does after "/".
  s.click(30, 10, 3);
  EXPECT_EQ(s.row_text(1), main_labels);
  s.type("Q");
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(MenuPointer, AClickOnALabelOfASubmenuChoosesIt) {
  E2eSession s;
  s.type("/o");
  // "Top" starts at column 15 of the option menu.
  s.click(16, 1);
  // The message takes over row 1, where the labels were, so this one check shows both that Top was
  // chosen and that the menu has closed.
  EXPECT_EQ(s.row_text(1), "Top line disabled.");
}

// --- exposure ---

TEST(MenuRoutine, AnExposureRedrawsTheSheetAndThenTheMenu) {
  E2eSession s;
  // The l moves the highlight off the first item, so the check after the exposure can tell a
  // redrawn menu from one opened afresh.
  s.type("/l");
  TestDisplay t;
  ASSERT_NE(t.dpy, nullptr);
  XWindowAttributes a;
  XGetWindowAttributes(t.dpy, s.window, &a);
  int x, y;
  Window child;
  XTranslateCoordinates(t.dpy, s.window, DefaultRootWindow(t.dpy), 0, 0, &x, &y, &child);
  XSetWindowAttributes attributes{};
  // Keeps a window manager from placing or decorating the cover, so it lies exactly over the
  // program's window. CWOverrideRedirect in the create call makes this the only attribute the
  // server reads.
  attributes.override_redirect = True;
  Window cover = XCreateWindow(t.dpy, DefaultRootWindow(t.dpy), x, y, a.width, a.height, 0,
                               CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect,
                               &attributes);
  XMapRaised(t.dpy, cover);
  XSync(t.dpy, False);
  s.wait_idle();
  // Removing the cover exposes the window beneath it, and the program has to repaint. The wait
  // before this line lets the covering settle first, so that the exposure is an event of its own.
  XDestroyWindow(t.dpy, cover);
  XSync(t.dpy, False);
  s.wait_idle();
  EXPECT_EQ(s.row_text(1), main_labels);
  EXPECT_EQ(highlighted(s), "Column/Row");
  // The column headings and the sheet's row 0 must be back as well as the menu, which shows that
  // the redraw was not limited to the menu rows.
  EXPECT_EQ(s.row_text(3).substr(0, 10), "         A");
  EXPECT_EQ(s.row_text(4), "0");
  s.type("\x1b");
  EXPECT_EQ(s.row_text(1), "");
}

// --- the window around an open menu ---

TEST(MenuRoutine, AResizeWhileAMenuIsUpTakesEffect) {
  E2eSession s;
  s.type("/l");
  s.resize(100, 40);
  EXPECT_EQ(s.row_text(1), main_labels);
  EXPECT_EQ(highlighted(s), "Column/Row");
  s.type("\x1b");
  EXPECT_EQ(s.screen.cols, 100);
  // Sheet row 0 is drawn on screen row 4, so screen row 38 shows sheet row 38 - 4 = 34.
  EXPECT_EQ(s.row_text(38), "34") << "the sheet uses the new height";
}

// The close request arrives while the menu is waiting for input, and the program must still end
// with status 0 without the menu being dismissed first.
TEST(MenuRoutine, ClosingTheWindowDuringAMenuRunsTheQuitPath) {
  E2eSession s;
  s.type("/");
  s.close_window();
  EXPECT_EQ(s.wait_exit(), 0);
}

// --- every label and help line as the user reads them ---

TEST(MenuTexts, EveryItemShowsItsHelpLineWhenHighlighted) {
  struct Menu {
    const char *name;
    const char *keys;  // after "/"
    const char *labels;
    // Must be in screen order, as the loop below reaches the items by pressing Right. With a
    // missing item the help lines would be compared out of step, or the final wrap would not end
    // on the first one.
    std::vector<std::pair<const char *, const char *>> items;  // label, help
  } menus[] = {
      {"main", "", main_labels,
       {{"Range", "Erase  Value  Copy  Fill  Define  Undefine  Show  Sort  Lock  Unlock  Fmt"},
        {"Column/Row", "Insert  Append  Delete  Pull  Remove  Hide  Show  Format  Filter"},
        {"Option", "Auto  Numeric  Top  Cell  Encrypt  Auto-Label  Set  MORE_OPTIONS"},
        {"File", "Get  Put  Write  Table  Merge  Combine  Directory"},
        {"Graph", "Type  X  A  B  C  D  E  F  Reset  View  Options"},
        {"Matrix", "Transpose  Addition  Subtraction  Multiplication  Invert"},
        {"Quit", "Quit this spreadsheet"},
        {"Undo", "Undo the last change to the sheet (u)"},
        {"Redo", "Redo the change last undone (U)"}}},
      {"range", "r", range_labels,
       {{"Erase", "Clear a range"},
        {"Value", "Remove the expressions from a range, leaving just the values"},
        {"Copy", "Copy a source range to a destination range"},
        {"Fill", "Fill a range with constant values"},
        {"Define", "Assign a name to a cell or a range of cells"},
        {"Undefine", "Use this command to undefine a previously defined range name"},
        {"Show", "Shows the currently defined range names"},
        {"Sort", "Sort the rows of a range by key columns (o)"},
        {"Lock", "Lock a range of cells (disallow input)"},
        {"Unlock", "Unlock a range of cells (allow input)"},
        {"Fmt", "Format a range of cells"}}},
      {"column/row", "c", rowcol_labels,
       {{"Insert", "Insert a new, empty row (column)"},
        {"Append", "Append a new copy of the current row (column)"},
        {"Delete", "Delete the current row (column)"},
        {"Pull", "Pull deleted cells back into the spreadsheet"},
        {"Remove", "Remove/Valuize expressions from the affected rows (columns)"},
        {"Hide", "Hide (``zap'') the current row (column)"},
        {"Show", "Show hidden rows (columns)"},
        {"Format", "Set the output format"},
        {"Filter", "Show only the rows of a range where a condition holds (V)"}}},
      {"row or column", "ci", "Row  Column",
       {{"Row", "Make change to rows"}, {"Column", "Make change to columns"}}},
      {"option", "o", option_labels,
       {{"Auto", "Recalculate automatically or on ``@'' commands"},
        {"Numeric", "Make a digit starts a numeric value"},
        {"Top", "Top line display enable/disable"},
        {"Cell", "Current cell highlighting enable/disable"},
        {"Encrypt", "Encrypt/decrypt database and listing files"},
        {"Auto-Label", "Auto-Label cells"},
        {"Set", "Set other options"},
        {"MORE_OPTIONS", "NEXT OPTION MENU"}}},
      {"more options", "om", more_labels,
       {{"Pre-scale", "Numeric constants entered are multipled by 0.01"},
        {"Ext-funcs", "External function execution enable/disable"},
        {"NL-action", "Newline action (direction)"},
        {"Row/Col-Limits", "Set the current cell to the limit for NL-Limit"},
        {"Set", "Set other options"},
        {"Titles", "Keep the rows above and the columns left of the cursor on the screen (t)"}}},
      {"file", "f", file_labels,
       {{"Get", "Get a new database from a file"},
        {"Put", "Put the current database into a file"},
        {"Write", "Write the current database into a file in its screen format"},
        {"Table", "Write the current database to a file in table format"},
        {"Merge", "Merge files"},
        {"Combine", "Combine macro files"},
        {"Directory", "Set directory"}}},
  };
  // One session serves all the menus, so each pass has to end with no menu open; otherwise the
  // next "/" would go to a menu and not to the sheet.
  E2eSession s;
  for (const Menu &m : menus) {
    s.type(std::string("/") + m.keys);
    EXPECT_EQ(s.row_text(1), m.labels) << m.name;
    for (const auto &[label, help] : m.items) {
      EXPECT_EQ(highlighted(s), label) << m.name;
      EXPECT_EQ(s.row_text(2), help) << m.name << " " << label;
      s.key("Right");
    }
    // As many Rights as items have been pressed: with Row and Column, the first goes to Column and
    // the second back to Row.
    EXPECT_EQ(highlighted(s), m.items[0].first) << m.name << ": Right wraps round";
    // ^G steps back like ESC: the row/column question to its menu, a submenu to the
    // main menu, the main menu to the sheet.
    std::vector<const char *> back;
    if (std::string(m.keys) == "ci")
      back.push_back(rowcol_labels);
    // For "om" this is the only entry, so ^G goes from the second option menu straight to the main
    // menu, not to the first option menu. For "ci" it comes second: column/row menu, then main
    // menu.
    if (m.keys[0])
      back.push_back(main_labels);
    for (const char *labels : back) {
      s.type("\x07");
      EXPECT_EQ(s.row_text(1), labels) << m.name;
    }
    s.type("\x07");
    EXPECT_EQ(s.row_text(1), "") << m.name;
  }
}

// What each menu item does: the pre-filled command lines of the Range, Column/Row,
// Option and File menus, the toggles with their messages, the default file names,
// the row and column commands with the repeat count, and the range-name listing.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "e2e_harness.h"

// One item reached by keys after "/", with what the top line and the message line show.
struct ItemCase {
  // Printed with a failing check, since the checks sit in a shared loop and a line number alone
  // would not tell which case failed.
  const char *name;
  std::vector<const char *> keys;  // typed text, or "<Keysym>" for a named key
  const char *top;                 // row 0
  const char *message;             // row 1
};

// A key is treated as named only when something stands between the angle brackets, so "<Left>"
// sends the key Left, while "<", "<>", "\n" and "\x1b" go through as typed text.
static void press(E2eSession &s, const char *k) {
  std::string text = k;
  if (text.size() > 2 && text.front() == '<' && text.back() == '>')
    s.key(text.substr(1, text.size() - 2).c_str());
  else
    s.type(text);
}

// Text equality where '?' in the pattern stands for any one character: the full
// redraw after a toggle trims the descenders of the message row, so a 'y' there
// reads back as 'u'.
static bool text_matches(const std::string &text, const std::string &pattern) {
  // The length check comes first because the loop indexes the pattern by positions of the text. It
  // also means that '?' has to match a character that is there, not a missing one.
  if (text.size() != pattern.size())
    return false;
  for (size_t i = 0; i < text.size(); i++)
    if (pattern[i] != '?' && pattern[i] != text[i])
      return false;
  return true;
}

// Each case runs in a session of its own, so a toggle or cursor move in one case cannot affect the
// next. The opening "/" is typed here, so keys start inside the main menu; a case that needs the
// sheet first has to begin with ESC. The same args and files go to every session, and row 2 has to
// be empty at the end of each case.
static void run_item_cases(const std::vector<ItemCase> &cases,
                           std::vector<std::string> args = {},
                           std::vector<std::pair<std::string, std::string>> files = {}) {
  for (const ItemCase &c : cases) {
    E2eSession s(args, files);
    s.type("/");
    for (const char *k : c.keys)
      press(s, k);
    EXPECT_EQ(s.row_text(0), c.top) << c.name;
    EXPECT_PRED2(text_matches, s.row_text(1), c.message) << c.name;
    EXPECT_EQ(s.row_text(2), "") << c.name << ": the help row is cleared";
  }
}

// --- Range ---

TEST(RangeMenu, ItemsPrefillTheirStatements) {
  // Most items are picked by their initial. Lock, Unlock and Fmt are reached by moving the
  // highlight and pressing Enter: three steps left give Lock, two give Unlock, one step down gives
  // Fmt. The '_' that ends each expected line is the cursor as it reads back from the window.
  run_item_cases({
      {"Erase", {"r", "e"}, "i> erase [range] _", ""},
      {"Value", {"r", "v"}, "i> value [range] _", ""},
      {"Copy", {"r", "c"}, "i> copy [dest_range src_range] _", ""},
      {"Fill", {"r", "f"}, "i> fill [range start inc] _", ""},
      {"Define", {"r", "d"}, "i> define [string range] \"_", ""},
      {"Undefine", {"r", "u"}, "i> undefine [range] _", ""},
      {"Lock by the cursor keys", {"r", "<Left>", "<Left>", "<Left>", "\n"}, "i> lock [range] _", ""},
      {"Unlock", {"r", "<Left>", "<Left>", "\n"}, "i> unlock [range] _", ""},
      {"Fmt", {"r", "<Down>", "\n"}, "i> fmt [range \"format\"] _", ""},
  });
}

// The cursor keys still move over the sheet while the line is open: from B0, one down and one
// right reach C1, and Tab puts both corners into the line as B0:C1.
TEST(RangeMenu, ARangeSelectionStartsAtTheCursor) {
  E2eSession s;
  s.type("l/re");  // cursor on B0
  s.key("Down");
  s.key("Right");
  s.type("\t");
  EXPECT_EQ(s.row_text(0), "i> erase [range] B0:C1 _");
}

// Nothing gets defined here, yet quitting asks about saving, so choosing the item is enough to
// mark the sheet as changed.
TEST(RangeMenu, DefineCountsAsAChange) {
  E2eSession s;
  s.type("/rd\x07");  // ^G abandons the line
  s.type("q");
  EXPECT_EQ(s.row_text(1),
            "Do you want a chance to save the data? [y: back to save, n: quit unsaved]");
  EXPECT_TRUE(s.running());
}

TEST(RangeMenu, ShowWithoutNamesSaysSo) {
  E2eSession s;
  s.type("/rs");
  EXPECT_EQ(s.row_text(1), "No ranges defined");
  EXPECT_EQ(s.stdout_text(), "") << "no pager was started";
}

// --- Column/Row ---

TEST(RowColMenu, FormatPrefillsTheColumnsAndShowsTheCurrentFormat) {
  // Cases that begin with "\x1b" first close the menu the runner opened, then move and type the
  // count before their own "/". With "l3/c" the cursor is on B and the count 3 covers B, C and D.
  // The huge count stays just below the largest 32-bit int, 2147483647, and the range is cut at
  // ZZ, the last column.
  run_item_cases({
      {"one column", {"c", "<Down>", "<Left>", "\n"}, ".> format [for column] A _", "Current format is 10 2"},
      {"on column C", {"\x1b", "ll/c", "<Down>", "<Left>", "\n"}, ".> format [for column] C _",
       "Current format is 10 2"},
      {"a count of 3 from B", {"\x1b", "l3/c", "<Down>", "<Left>", "\n"}, ".> format [for columns] B:D _",
       "Current format is 10 2"},
      {"a count past ZZ stops there", {"\x1b", "l2147483639/c", "<Down>", "<Left>", "\n"},
       ".> format [for columns] B:ZZ _", "Current format is 10 2"},
  });
}

TEST(RowColMenu, HideAndShowAskRowOrColumn) {
  E2eSession s;
  s.type("/c");
  // The highlight starts on Insert, so five steps right pass Append, Delete, Pull and Remove and
  // stop on Hide. The help text checked next stops the test if the menu order changes.
  for (int i = 0; i < 5; i++)
    s.key("Right");
  ASSERT_EQ(s.row_text(2), "Hide (``zap'') the current row (column)");
  s.type("\n");
  EXPECT_EQ(s.row_text(1), "Row  Column");
  EXPECT_EQ(s.row_text(2), "Make change to rows");
  // Sheet row 0 is normally on text row 4, so a "1" there means that row 0 has gone from view.
  s.type("r");
  EXPECT_EQ(s.row_text(4), "1") << "row 0 is hidden";
  s.type("/c");
  for (int i = 0; i < 5; i++)
    s.key("Right");
  s.type("\nc");
  EXPECT_EQ(s.row_text(3).substr(0, 10), "         B") << "column A is hidden";
  // Column/Row, Show, Column: the line comes pre-filled with the hidden range, which is column A
  // alone.
  s.type("/csc");
  EXPECT_EQ(s.row_text(0), ".> show A:A_");
}

// The change is counted when Hide is chosen, before Row or Column is answered. Three ESCs leave
// the question and both menus with no row hidden, and quitting still asks about saving.
TEST(RowColMenu, HideCountsAsAChangeEvenWhenTheQuestionIsCancelled) {
  E2eSession s;
  s.type("/c");
  for (int i = 0; i < 5; i++)
    s.key("Right");
  s.type("\n\x1b\x1b\x1b");  // Row or Column? ESC; the Column/Row menu: ESC; the main menu: ESC
  EXPECT_EQ(s.row_text(1), "");
  EXPECT_EQ(s.row_text(4), "0") << "nothing hidden";
  s.type("q");
  EXPECT_EQ(s.row_text(1),
            "Do you want a chance to save the data? [y: back to save, n: quit unsaved]");
}

TEST(RowColMenu, AHugeCountIsRefusedAtTheTablesEnd) {
  E2eSession s;
  // Row 10 plus 2147483639 is 2147483649, which is more than a 32-bit int can hold, so the end of
  // the range cannot be found by plain int addition. The expected outcome is a refusal with the
  // program still running.
  s.type("10j2147483639/c");  // a count near the int limit, from row 10
  for (int i = 0; i < 5; i++)
    s.key("Right");
  s.type("\nr");
  EXPECT_EQ(s.row_text(1), "You can't hide the last row");
  EXPECT_TRUE(s.running());
  s.type("2147483639/crc");  // Remove over as many columns: nothing to change, no growth
  EXPECT_EQ(s.row_text(1), "");
  EXPECT_TRUE(s.running());
}

// ESC goes back one level at a time here: from the question to the Column/Row menu, and from there
// to the main menu.
TEST(RowColMenu, EscInTheRowOrColumnQuestionReopensTheMenu) {
  E2eSession s;
  s.type("/ci");
  ASSERT_EQ(s.row_text(1), "Row  Column");
  s.type("\x1b");
  EXPECT_EQ(s.row_text(1), "Insert  Append  Delete  Pull  Remove  Hide  Show  Format  Filter");
  s.type("\x1b");
  EXPECT_EQ(s.row_text(1), "Range  Column/Row  Option  File  Graph  Matrix  Quit  Undo  Redo");
}

// --- Option and more options ---

TEST(OptionMenu, TogglesReportTheirNewState) {
  // Every case starts from the default settings, so the first message also tells the default:
  // "disabled" after one press means the option was on. Cases that toggle twice carry their own
  // second "/", because the runner types only the first. With the top line off, row 0 is expected
  // to be blank.
  run_item_cases({
      {"Auto off", {"o", "a"}, "A0 (10 2 0) []", "Automatic recalculation disabled."},
      {"Auto off and on", {"o", "a", "/o", "a"}, "A0 (10 2 0) []",
       "Automatic recalculation enabled."},
      {"Numeric on", {"o", "n"}, "A0 (10 2 0) []", "Numeric input enabled."},
      {"Top line off", {"o", "t"}, "", "Top line disabled."},
      {"Top line off and on", {"o", "t", "/o", "t"}, "A0 (10 2 0) []", "Top line enabled."},
      {"Cell highlighting off", {"o", "c"}, "A0 (10 2 0) []", "Cell highlighting disabled."},
      {"Encryption on", {"o", "e"}, "A0 (10 2 0) []", "Encryption enabled."},
      {"Autolabel off", {"o", "<Right>", "<Right>", "<Right>", "<Right>", "<Right>", "\n"},
       "A0 (10 2 0) []", "Autolabel disabled."},
      {"Set", {"o", "s"}, ".> set _",
       "Options: byrows, bycols, iterations=n, tblstyle=(0|tbl|latex|tex)"},
      {"Pre-scale on", {"o", "m", "p"}, "A0 (10 2 0) []", "Prescale enabled."},
      {"Pre-scale on and off", {"o", "m", "p", "/o", "m", "p"}, "A0 (10 2 0) []",
       "Prescale disabled."},
      {"External functions on", {"o", "m", "e"}, "A0 (10 2 0) []", "External functions enabled."},
      {"Limits", {"o", "m", "r"}, "A0 (10 2 0) []", "Row and column limits set"},
      {"Set of the second menu", {"o", "m", "s"}, ".> set _",
       "Options: byrows, bycols, iterations=n, tblstyle=(0|tbl|latex|tex)"},
  });
}

TEST(OptionMenu, CellHighlightingOffHidesTheCursor) {
  E2eSession s;
  int row, col;
  // The cursor has to be found before the toggle, or not finding it afterwards would prove
  // nothing. Only the return value matters in this test; row and col are not read.
  ASSERT_TRUE(s.find_cursor(&row, &col));
  s.type("/oc");
  EXPECT_FALSE(s.find_cursor(&row, &col));
  s.type("/oc");
  EXPECT_TRUE(s.find_cursor(&row, &col));
}

TEST(OptionMenu, NewlineActionStepsDownRightNone) {
  E2eSession s;
  const char *const messages[] = {"Down row after new line", "Right column after new line",
                                  "No action after new line", "Down row after new line"};
  // One session serves all four rounds because each step builds on the last. The first press gives
  // Down, so the program starts with no action, and the fourth message repeats the first to show
  // that the cycle wraps round.
  for (const char *m : messages) {
    s.type("/omn");
    EXPECT_EQ(s.row_text(1), m);
  }
}

// With the limit at row 1, an entry above that row moves the cursor down, and an entry on it moves
// to row 0 of the next column. The cursor path is A1 to B0, B1 to C0, then B0 to B1.
TEST(OptionMenu, TheLimitsAreTheCursorCellForTheNewlineAction) {
  E2eSession s;
  s.type("lj/omr");  // limits at B1
  ASSERT_EQ(s.row_text(1), "Row and column limits set");
  s.type("/omn");  // down after an entry
  s.type("h=5\n");  // an entry on A1, the limit row: right and up to row 0
  EXPECT_EQ(s.row_text(0), "B0 (10 2 0) []");
  EXPECT_EQ(s.row_text(5), "1         5.00");
  // From B0, j goes down to B1, where the 6 is entered; the cursor then goes to C0 instead of B2.
  s.type("j=6\n");  // B1 is on the limit row too
  EXPECT_EQ(s.row_text(0), "C0 (10 2 0) []");
  s.type("h=7\n");  // B0 is above it: down
  // The 6 shown for B1 is the earlier entry, which confirms that the cursor came down onto that
  // cell.
  EXPECT_EQ(s.row_text(0), "B1 (10 2 0) [6]");
}

TEST(OptionMenu, ATogglesCountsAsAChange) {
  E2eSession s;
  s.type("/on");
  s.type("q");
  EXPECT_EQ(s.row_text(1),
            "Do you want a chance to save the data? [y: back to save, n: quit unsaved]");
}

// Unlike the Row or Column question, ESC here skips the Option menu it was opened from and goes
// straight to the main menu.
TEST(OptionMenu, EscInTheSecondMenuReopensTheMainMenu) {
  E2eSession s;
  s.type("/om");
  ASSERT_EQ(s.row_text(1), "Pre-scale  Ext-funcs  NL-action  Row/Col-Limits  Set  Titles");
  s.type("\x1b");
  EXPECT_EQ(s.row_text(1), "Range  Column/Row  Option  File  Graph  Matrix  Quit  Undo  Redo");
}

// --- File ---

TEST(FileMenu, ItemsPrefillAndNameTheDefaultFile) {
  // The sheet budget.zarn is empty but is named on the command line, which makes it the current
  // file. Get and Put propose that name as it is, while Write and Table swap the extension, giving
  // budget.asc and budget.cln.
  run_item_cases(
      {
          {"Get", {"f", "g"}, "i> get [\"source\"] \"_", "Default file is \"budget.zarn\""},
          {"Put", {"f", "p"}, "i> put [\"dest\" range] \"_", "Default path is \"budget.zarn\""},
          {"Write", {"f", "w"}, "i> write [\"dest\" range] \"_", "Default file is \"budget.asc\""},
          {"Table in the default style", {"f", "t"}, "i> tbl [\"dest\" range] \"_",
           "Default file is \"budget.cln\""},
          {"Merge", {"f", "m"}, "i> merge [\"source\"] \"_", ""},
          {"Combine without a macro directory", {"f", "c"}, "i> merge [\"macro_file\"] \"_", ""},
          {"Directory", {"f", "d"}, "i> mdir [\"macro_directory\"] \"_", ""},
      },
      {"budget.zarn"}, {{"budget.zarn", ""}});
}

// The same items with no file argument: the lines are pre-filled as before, but the message row
// stays blank.
TEST(FileMenu, WithoutACurrentFileNoDefaultIsShown) {
  run_item_cases({
      {"Get", {"f", "g"}, "i> get [\"source\"] \"_", ""},
      {"Put", {"f", "p"}, "i> put [\"dest\" range] \"_", ""},
      {"Write", {"f", "w"}, "i> write [\"dest\" range] \"_", ""},
      {"Table", {"f", "t"}, "i> tbl [\"dest\" range] \"_", ""},
  });
}

// --- items that change the sheet (a small loaded sheet) ---

static const char *const small_sheet = "let A0 = 1\nlet B0 = A0+1\nlet A1 = 5\n";

// Sheet rows 0..4 as the window shows them after keys typed from the cursor at A0.
struct SheetCase {
  const char *name;
  const char *keys;
  std::vector<const char *> rows;  // text rows 4, 5, ...
};

// Unlike the menu cases, keys are typed as they stand, so each case brings its own "/". Only the
// rows listed are compared, with rows[0] on text row 4. The message row must be blank too, so a
// command that reports something fails its case.
static void run_sheet_cases(const std::vector<SheetCase> &cases) {
  for (const SheetCase &c : cases) {
    E2eSession s({"s.zarn"}, {{"s.zarn", small_sheet}});
    s.type(c.keys);
    for (size_t i = 0; i < c.rows.size(); i++)
      EXPECT_EQ(s.row_text(4 + int(i)), c.rows[i]) << c.name << ", sheet row " << i;
    EXPECT_EQ(s.row_text(1), "") << c.name << ": no message";
  }
}

TEST(RowColMenu, RowCommandsWithTheRepeatCount) {
  // The count goes before the "/". In "j3/car" the cursor is on row 1, and three copies of it
  // become rows 2 to 4. In "j2/cir" two blank rows take places 1 and 2, and the old row 1 moves to
  // row 3.
  run_sheet_cases({
      {"as loaded", "", {"0         1.00      2.00", "1         5.00", "2"}},
      {"Append a row three times", "j3/car",
       {"0         1.00      2.00", "1         5.00", "2         5.00", "3         5.00",
        "4         5.00", "5"}},
      {"Insert two rows", "j2/cir",
       {"0         1.00      2.00", "1", "2", "3         5.00", "4"}},
      {"Delete a row", "/cdr", {"0         5.00", "1"}},
      {"Delete and pull back", "/cdr/cpr", {"0         1.00      2.00", "1         5.00", "2"}},
  });
}

TEST(RowColMenu, ColumnCommandsWithTheRepeatCount) {
  // In "2/cac" column A is copied into B and C, which pushes the old B to D. The old B still shows
  // 2.00 there, as its formula A0+1 gives.
  run_sheet_cases({
      {"Append a column twice", "2/cac",
       {"0         1.00      1.00      1.00      2.00", "1         5.00      5.00      5.00"}},
      {"Insert a column", "/cic", {"0                   1.00      2.00", "1                   5.00"}},
      {"Delete column B", "l/cdc", {"0         1.00", "1         5.00"}},
      {"Delete column B and pull it back", "l/cdc/cpc",
       {"0         1.00      2.00", "1         5.00"}},
  });
}

// Remove replaces a formula by its result. B0 shows 2.00 on the sheet either way, so only the
// brackets in the top line tell the difference: [2] after Remove, [A0+1] when another row was
// treated.
TEST(RowColMenu, RemoveLeavesTheValues) {
  struct Case {
    const char *name;
    const char *keys;
    const char *top;
  } cases[] = {
      {"a row", "/crrl", "B0 (10 2 0) [2]"},
      {"a column", "l/crcl\x02", "B0 (10 2 0) [2]"},  // away and back to redraw the top line
      {"another row keeps the formula", "j/crrkl", "B0 (10 2 0) [A0+1]"},
  };
  for (const Case &c : cases) {
    E2eSession s({"s.zarn"}, {{"s.zarn", small_sheet}});
    s.type(c.keys);
    EXPECT_EQ(s.row_text(0), c.top) << c.name;
    EXPECT_EQ(s.row_text(4), "0         1.00      2.00") << c.name;
  }
}

// The typed text continues the line that the menu opened. Starting at 10 with a step of 5, the
// three cells C0 to C2 get 10, 15 and 20.
TEST(RangeMenu, APrefilledLineCompletedAndEntered) {
  E2eSession s({"s.zarn"}, {{"s.zarn", small_sheet}});
  s.type("/rf");
  s.type("C0:C2 10 5\n");
  EXPECT_EQ(s.row_text(4), "0         1.00      2.00     10.00");
  EXPECT_EQ(s.row_text(5), "1         5.00               15.00");
  EXPECT_EQ(s.row_text(6), "2                            20.00");
}

// Started without a terminal to read its standard output (as here, and from a
// desktop menu), the program shows the names in a page of the window, whatever
// PAGER says; on a terminal they go through the pager (test_shell_escape.cpp).
TEST(RangeMenu, ShowListsTheNamesSortedInAPageOfTheWindow) {
  // Set before the session starts so that the program can inherit it. Were this pager run, it
  // would leave names.out behind, and the test checks that no such file exists.
  setenv("PAGER", "cat > names.out", 1);
  E2eSession s({"s.zarn"},
               {{"s.zarn", std::string(small_sheet) + "define \"top\" A0:B0\ndefine \"abc\" A1\n"}});
  // The file defines "top" before "abc", so finding abc listed first shows that the names are
  // sorted and not given in order of definition.
  s.type("/rs");
  unsetenv("PAGER");
  EXPECT_EQ(s.row_text(0), "Lines 1-4 of 4   j k space b: scroll, q: back");
  EXPECT_EQ(s.row_text(2), "Name                           Definition");
  EXPECT_EQ(s.row_text(4), "abc                            A1");
  EXPECT_EQ(s.row_text(5), "top                            A0:B0");
  EXPECT_EQ(s.stdout_text(), "");
  EXPECT_FALSE(s.file_exists("names.out"));
  // Here q closes only the page: the sheet is drawn again and the program goes on running.
  s.type("q");
  EXPECT_EQ(s.row_text(4), "0         1.00      2.00");
  EXPECT_TRUE(s.running());
}

TEST(FileMenu, TableProposesTheExtensionOfTheTableStyle) {
  // The style comes from the loaded sheet, whose only line is the set statement. Most styles have
  // an extension of their own, such as latex giving t.lat and slatex giving t.stx; for frame no
  // default is proposed and the message stays blank.
  struct Case {
    const char *style;
    const char *message;
  } cases[] = {
      {"0", "Default file is \"t.cln\""},      {"tbl", "Default file is \"t.tbl\""},
      {"latex", "Default file is \"t.lat\""},  {"tex", "Default file is \"t.tex\""},
      {"slatex", "Default file is \"t.stx\""}, {"frame", ""},
      {"csv", "Default file is \"t.csv\""},  {"tsv", "Default file is \"t.tsv\""},
  };
  for (const Case &c : cases) {
    E2eSession s({"t.zarn"}, {{"t.zarn", std::string("set tblstyle=") + c.style + "\n"}});
    s.type("/ft");
    EXPECT_EQ(s.row_text(0), "i> tbl [\"dest\" range] \"_") << c.style;
    EXPECT_EQ(s.row_text(1), c.message) << c.style;
  }
}

// The directory is set by the loaded sheet. It is put into the line with a "/" after it, so only
// the file name remains to be typed.
TEST(FileMenu, CombineStartsInTheMacroDirectory) {
  E2eSession s({"t.zarn"}, {{"t.zarn", "mdir \"/opt/macros\"\n"}});
  s.type("/fc");
  EXPECT_EQ(s.row_text(0), "i> merge [\"macro_file\"] \"/opt/macros/_");
}

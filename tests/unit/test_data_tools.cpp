// The data statements as typed: sort of a range's rows by key columns, filter of
// its rows by a condition, replace of text in labels and formulas; each one step
// of the undo history. Results are compared as the lines a save writes.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "fake_ui.h"
#include "files/files.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "session/session.h"
#include "sheet/data_tools.h"
#include "sheet/undo.h"
#include "sheet_builders.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

// Types the line as a user would, then recalculates if the statement left changed_count set, so
// that the next line and the comparisons see current values. A line that changes nothing skips the
// recalculation.
void run(const std::string &line) {
  type_line(line);
  if (changed_count)
    recalc();
}

// Saves the whole used area, from A0 to the last used row and column, into memory instead of a
// file. Two such texts compared byte for byte tell whether the sheet changed.
std::string database_text() {
  char *data = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&data, &size);
  write_database(out, 0, 0, table.last_row, table.last_col);
  // The stream has to be closed before data and size are read: open_memstream brings them up to
  // date on a flush or close. The buffer is then ours to free, which is why the text is copied
  // into a string first.
  fclose(out);
  std::string s(data, size);
  free(data);
  return s;
}

// The lines of the save without its comment header, blank lines and final goto.
std::vector<std::string> sheet_lines() {
  std::vector<std::string> lines;
  std::string text = database_text();
  size_t at = 0;
  while (at < text.size()) {
    // On a last line without a newline, find gives npos; substr then takes the rest of the text
    // and at is set to its size, which ends the loop.
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    // rfind with position 0 tests the start of the line and nothing further in, so a label that
    // contains the word goto is not dropped.
    if (!line.empty() && line[0] != '#' && line.rfind("goto ", 0) != 0)
      lines.push_back(line);
  }
  return lines;
}

// One row of a table for check_cases. The wanted lines stand in the order a save writes them:
// settings, hidden rows and formats where the save puts them, and cells row by row, so D0 comes
// before A1.
struct LinesCase {
  const char *name;
  std::vector<std::string> setup;
  std::string line;
  std::vector<std::string> want;     // the sheet's lines afterwards
  std::vector<std::string> messages;  // of the line itself
};

// Each case on a fresh sheet with an undo history: the line gives the wanted
// sheet and messages, undo gives back the sheet as it was, redo the result again.
void check_cases(const std::vector<LinesCase> &cases) {
  for (const LinesCase &c : cases) {
    SCOPED_TRACE(c.name);
    reset_sheet();
    // The history is switched on before the setup lines, so the setup makes steps of its own and
    // the tested line has to add one on top of them.
    undo_enable(1);
    for (const std::string &line : c.setup)
      run(line);
    // Taken after the setup and before the line: one undo has to come back to exactly this text,
    // which shows that the line made a single step however many cells it changed.
    std::string before = database_text();
    // Drops what the setup lines said, so that the messages compared below come from the tested
    // line alone.
    fake_ui_reset();
    run(c.line);
    EXPECT_EQ(fake_ui.messages, c.messages);
    EXPECT_EQ(sheet_lines(), c.want);
    EXPECT_EQ(check_table_invariants(), "");
    std::string after = database_text();
    // A refused line, or one that finds nothing, leaves the text as it was and has no step to take
    // back; an undo here would reach into the setup. Such cases end with the comparisons above.
    if (after != before) {
      EXPECT_NE(undo_step(), nullptr);
      recalc();
      EXPECT_EQ(database_text(), before);
      EXPECT_NE(redo_step(), nullptr);
      recalc();
      EXPECT_EQ(database_text(), after);
      // Checked a second time because undo and redo put cells back by their own path, not by the
      // statement's.
      EXPECT_EQ(check_table_invariants(), "");
    }
    // Switched off so that the next case, or the next test, does not start with this history.
    undo_enable(0);
  }
}

// --- sort ---

TEST(SortKeys, ReadsColumnsOrdersAndCommas) {
  // The wanted text is the normal form of the list: " AB asc ,ZZ DESC " becomes "AB, ZZ desc",
  // with letters in upper case, blanks gone and asc left out as the default. In "A1" the key ends
  // after A, and the digit stands where a comma is due. "ABC" has one letter too many for a
  // column.
  struct Case {
    const char *text;
    std::string keys;  // as sort_keys_text writes them; "" for a refusal
    const char *problem;
  } cases[] = {
      {"C", "C", ""},
      {"c desc, a", "C desc, A", ""},
      {" AB asc ,ZZ DESC ", "AB, ZZ desc", ""},
      {"", "", "a key is a column's letters"},
      {"A,", "", "a key is a column's letters"},
      {"ABC", "", "a key is a column's letters"},
      {"A B", "", "keys are separated by commas"},
      {"A descending", "", "keys are separated by commas"},
      {"A1", "", "keys are separated by commas"},
      {"A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q", "", "too many keys"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    SortKey keys[SORT_MAX_KEYS];
    // Preset to an empty text, which is what the good cases expect to find in problem after the
    // call.
    const char *problem = "";
    int n = sort_keys_read(c.text, keys, &problem);
    // A count of 0 means refusal; sort_keys_text is then not called, since the array holds no keys
    // to write.
    EXPECT_EQ(n ? std::string(sort_keys_text(keys, n)) : "", c.keys);
    EXPECT_STREQ(problem, c.problem);
  }
}

// Ties show the stability. In the two-key case the rows (A,B,C) are (1,1,1), (2,1,2), (1,2,3) and
// (1,1,4). B puts the third last, A descending puts the second first, and the rows with C = 1 and
// C = 4 tie on both keys and keep their order, so column C reads 2, 1, 4, 3. In the label case, É
// folds to é, whose code point lies past z, so both come after "zebra". The error 1/B9 comes from
// dividing by an empty cell.
TEST(Sort, OrdersKindsAndKeys) {
  check_cases({
      {"numbers ascending",
       {"let A1 = 3", "let A2 = -1", "let A3 = 2"},
       "sort A1:A3 \"A\"",
       {"let A1 = -1", "let A2 = 2", "let A3 = 3"},
       {"Sorted 3 rows of A1:A3 by A"}},
      {"numbers descending",
       {"let A1 = 3", "let A2 = -1", "let A3 = 2"},
       "sort A1:A3 \"a desc\"",
       {"let A1 = 3", "let A2 = 2", "let A3 = -1"},
       {"Sorted 3 rows of A1:A3 by A desc"}},
      {"numbers before labels before errors, empty keys last",
       {"label A1 = \"x\"", "let A3 = 5", "let A4 = 1/B9", "let A5 = 1", "let B2 = 7"},
       "sort A1:B5 \"A\"",
       {"let A1 = 1", "let A2 = 5", "label A3 = \"x\"", "let A4 = 1/B9", "let B5 = 7"},
       {"Sorted 5 rows of A1:B5 by A"}},
      {"descending reverses the kinds but leaves empty keys last",
       {"label A1 = \"x\"", "let B2 = 7", "let A3 = 5", "let A4 = 1"},
       "sort A1:B4 \"A desc\"",
       {"label A1 = \"x\"", "let A2 = 5", "let A3 = 1", "let B4 = 7"},
       {"Sorted 4 rows of A1:B4 by A desc"}},
      {"labels by code point once case is folded, equal ones in their order",
       {"label A1 = \"b\"", "label A2 = \"A\"", "label A3 = \"\xc3\x89" "clair\"",
        "label A4 = \"a\"", "label A5 = \"zebra\"", "label A6 = \"B\"", "label A7 = \"\xc3\xa9" "clair\""},
       "sort A1:A7 \"A\"",
       {"label A1 = \"A\"", "label A2 = \"a\"", "label A3 = \"b\"", "label A4 = \"B\"",
        "label A5 = \"zebra\"", "label A6 = \"\xc3\x89" "clair\"", "label A7 = \"\xc3\xa9" "clair\""},
       {"Sorted 7 rows of A1:A7 by A"}},
      {"a second key orders what the first leaves equal; stable beyond the keys",
       {"let A1 = 1", "let B1 = 1", "let C1 = 1", "let A2 = 2", "let B2 = 1", "let C2 = 2",
        "let A3 = 1", "let B3 = 2", "let C3 = 3", "let A4 = 1", "let B4 = 1", "let C4 = 4"},
       "sort A1:C4 \"B, A desc\"",
       {"let A1 = 2", "let B1 = 1", "let C1 = 2", "let A2 = 1", "let B2 = 1", "let C2 = 1",
        "let A3 = 1", "let B3 = 1", "let C3 = 4", "let A4 = 1", "let B4 = 2", "let C4 = 3"},
       {"Sorted 4 rows of A1:C4 by B, A desc"}},
      {"alignment and cell formats move with their rows",
       {"let A1 = 2", "rightstring B1 = \"two\"", "fmt A1 \"0.0\"", "let A2 = 1",
        "leftstring B2 = \"one\""},
       "sort A1:B2 \"A\"",
       {"let A1 = 1", "leftstring B1 = \"one\"", "let A2 = 2", "fmt A2 \"0.0\"",
        "rightstring B2 = \"two\""},
       {"Sorted 2 rows of A1:B2 by A"}},
      {"only the columns of the range move",
       {"let A1 = 2", "let B1 = 20", "let A2 = 1", "let B2 = 10"},
       "sort A1:A2 \"A\"",
       {"let A1 = 1", "let B1 = 20", "let A2 = 2", "let B2 = 10"},
       {"Sorted 2 rows of A1:A2 by A"}},
      {"rows past the used ones stay empty at the end",
       {"let A1 = 2", "let A2 = 1"},
       "sort A1:A9999 \"A\"",
       {"let A1 = 1", "let A2 = 2"},
       {"Sorted 9,999 rows of A1:A9999 by A"}},
  });
}

// What decides is where a reference points. With A1 = 3 and A2 = 1 the two rows change places: B1
// = A1*10 points into its own row and arrives as B2 = A2*10. B1 = A2+C1 arrives in B2 unchanged,
// because A2 was another row and C1 lies outside the sorted columns. Formulas outside the range,
// such as D0 = A1, are not rewritten and so show the new value at that place.
TEST(Sort, FormulasOfMovedRowsAndReferencesFromOutside) {
  check_cases({
      {"a reference to the formula's own row follows the row",
       {"let A1 = 3", "let A2 = 1", "let B1 = A1*10", "let B2 = @sum(A2:A2)+A2"},
       "sort A1:B2 \"A\"",
       {"let A1 = 1", "let B1 = @sum(A1:A1)+A1", "let A2 = 3", "let B2 = A2*10"},
       {"Sorted 2 rows of A1:B2 by A"}},
      {"so does a fixed one, which stays fixed",
       {"let A1 = 3", "let A2 = 1", "let B1 = $A$1*2", "let B2 = A$2+$A2"},
       "sort A1:B2 \"A\"",
       {"let A1 = 1", "let B1 = A$1+$A1", "let A2 = 3", "let B2 = $A$2*2"},
       {"Sorted 2 rows of A1:B2 by A"}},
      {"references from outside stay on their places",
       {"let A1 = 3", "let A2 = 1", "let D0 = A1", "let D1 = @sum(A1:A2)"},
       "sort A1:A2 \"A\"",
       {"let D0 = A1", "let A1 = 1", "let D1 = @sum(A1:A2)", "let A2 = 3"},
       {"Sorted 2 rows of A1:A2 by A"}},
      {"a moved formula's references to other rows and outside the range stay",
       {"let A1 = 3", "let A2 = 1", "let C2 = 100", "let B1 = A2+C1", "let B2 = A1+C2"},
       "sort A1:B2 \"A\"",
       {"let A1 = 1", "let B1 = A1+C2", "let A2 = 3", "let B2 = A2+C1", "let C2 = 100"},
       {"Sorted 2 rows of A1:B2 by A"}},
  });
}

// All three refusals come before anything moves, so the wanted lines equal the setup. The locked
// cell B2 is empty and in no key column, and still stops the whole sort. The key list "A;B" breaks
// at the semicolon and is quoted in the message as typed.
TEST(Sort, RefusesLockedCellsAndKeysOutsideTheRange) {
  check_cases({
      {"a locked cell anywhere in the range",
       {"let A1 = 2", "let A2 = 1", "lock B2"},
       "sort A1:B2 \"A\"",
       {"let A1 = 2", "let A2 = 1", "lock B2"},
       {"Locked cells encountered. Nothing changed"}},
      {"a key column outside the range",
       {"let A1 = 2", "let A2 = 1"},
       "sort A1:B2 \"C\"",
       {"let A1 = 2", "let A2 = 1"},
       {"Sort key C is not a column of A1:B2"}},
      {"keys that are no list",
       {"let A1 = 2", "let A2 = 1"},
       "sort A1:B2 \"A;B\"",
       {"let A1 = 2", "let A2 = 1"},
       {"Sort keys \"A;B\" not understood: keys are separated by commas"}},
  });
}

TEST(Sort, WithoutARangeSortsTheHighlightedOne) {
  reset_sheet();
  run("let A1 = 2");
  run("let A2 = 1");
  // Rows and columns count from 0, but row 0 is also called 0 in cell names, so rows 1 to 2 of
  // column 0 are A1:A2. The sort takes the rectangle between anchor and cursor.
  anchor_row = 1, anchor_col = 0, cursor_row = 2, cursor_col = 0;
  run("sort \"A\"");
  EXPECT_EQ(sheet_lines(), (std::vector<std::string>{"let A1 = 1", "let A2 = 2"}));
}

// The new words are statements only at the start of a line: ranges so named work
// in formulas, and so does a range called as the words of the set and replace lines.
TEST(DataWords, RangeNamesSpelledAsTheWordsKeepWorking) {
  reset_sheet();
  // The count runs on through the whole test program, so the test compares it with its value at
  // the start rather than with 0.
  int errors = parse_error_count;
  run("let A1 = 2");
  run("let A2 = 3");
  for (const char *name : {"sort", "filter", "replace", "titlerows", "formulas", "osc52"})
    run(std::string("define \"") + name + "\" A1:A2");
  run("let B0 = @sum(sort)+@sum(filter)+@sum(replace)+@sum(titlerows)+@sum(formulas)+"
      "@sum(osc52)");
  // Every name covers A1:A2, so each of the six sums is 2+3 = 5, and 30 shows that none of them
  // was read as a statement word.
  EXPECT_EQ(slot(0, 1)->value, 30);
  fake_ui_reset();
  run("label C0 = \"x\"");
  // Placed after the two texts, formulas is the range A1:A2; placed right after replace, as in the
  // Replace tests, it is the word that includes formulas. The x in C0 is therefore not found.
  run("replace \"x\" \"y\" formulas");
  EXPECT_EQ(fake_ui.messages, (std::vector<std::string>{"\"x\" not found"}));
  EXPECT_EQ(label_at(0, 2), "x");  // C0 lies outside the range called formulas
  EXPECT_EQ(parse_error_count, errors);
}

// --- filter ---

TEST(Filter, ShowsTheRowsWhoseConditionHolds) {
  // The condition is written for the first row of the range and is moved down for the others. With
  // B0 = 3, row 4 tests A4>B$0, that is 4>3, and rows 4 to 6 are shown. In the last case row 1
  // gives 3>3, which is false, row 2 gives 10>3 and 1/5, which holds, and row 3 divides by zero
  // and is hidden. A range to A9999 counts just the rows in use, hence "of 2 rows".
  check_cases({
      {"relative references move down with the row",
       {"fill A1:A6 1 1", "let B0 = 3"},
       "filter A1:A6 \"A1>B$0\"",
       {"hide 1", "hide 2", "hide 3", "let B0 = 3", "let A1 = 1", "let A2 = 2", "let A3 = 3",
        "let A4 = 4", "let A5 = 5", "let A6 = 6"},
       {"Shown 3 of 6 rows"}},
      {"rows past the used ones are left alone",
       {"let A1 = 1", "let A2 = 2"},
       "filter A1:A9999 \"A1>1\"",
       {"hide 1", "let A1 = 1", "let A2 = 2"},
       {"Shown 1 of 2 rows"}},
      {"rows hidden before whose condition holds are shown",
       {"let A1 = 1", "let A2 = 2", "hide 2"},
       "filter A1:A2 \"A1>1\"",
       {"hide 1", "let A1 = 1", "let A2 = 2"},
       {"Shown 1 of 2 rows"}},
      {"empty places read as empty cells, no cell is made for them",
       {"let A1 = 1", "let A3 = 1"},
       "filter A1:A3 \"C1=0&A1\"",
       {"hide 2", "let A1 = 1", "let A3 = 1"},
       {"Shown 2 of 3 rows"}},
      {"a range of the condition moves too; an error does not hold",
       {"let A1 = 1", "let B1 = 2", "let A2 = 5", "let B2 = 5", "let A3 = 0"},
       "filter A1:B3 \"@sum(A1:B1)>3&1/A1\"",
       {"hide 1", "hide 3", "let A1 = 1", "let B1 = 2", "let A2 = 5", "let B2 = 5", "let A3 = 0"},
       {"Shown 1 of 3 rows"}},
  });
  EXPECT_EQ(slot(1, 2), nullptr);
}

TEST(Filter, ABadConditionChangesNothing) {
  reset_sheet();
  run("let A1 = 1");
  run("filter A1:A3 \"A1>\"");
  // The "<=" in the note marks the place where reading stopped, here the end of "A1>". The
  // complaint arrives as a note, not among the messages.
  EXPECT_EQ(fake_ui.notes, (std::vector<std::string>{"syntax error: A1><="}));
  EXPECT_EQ(table.row_is_hidden[1], 0);
}

// The filter hides rows 1 to 3 with the same flag that hide sets, so a plain show undoes it and
// the save holds no hide lines any more.
TEST(Filter, ShowBringsTheRowsBack) {
  reset_sheet();
  run("fill A1:A4 1 1");
  run("filter A1:A4 \"A1>3\"");
  run("show 1:4");
  EXPECT_EQ(sheet_lines(),
            (std::vector<std::string>{"let A1 = 1", "let A2 = 2", "let A3 = 3", "let A4 = 4"}));
}

// --- replace ---

TEST(Replace, CountsWhatItReplacesAndWhatItLeaves) {
  int errors = parse_error_count;  // a formula tried and left is no parse error
  // Occurrences and cells are counted apart: "a-b-a" gives two and "xa" one, so 3 times in 2
  // cells. For the formulas, B0+B1 gives 2, B5#"B" gives 2 because the quoted text counts as well,
  // and B0 gives 1, so 5 in 3 cells. "B0+(B1" would not read, so that formula stays whole, while
  // B0*2 has no plus and is not counted as left. A label that becomes empty disappears from the
  // save.
  check_cases({
      {"labels of the whole sheet, every occurrence",
       {"label A0 = \"a-b-a\"", "label B3 = \"xa\"", "label C1 = \"none\""},
       "replace \"a\" \"AA\"",
       {"label A0 = \"AA-b-AA\"", "label C1 = \"none\"", "label B3 = \"xAA\""},
       {"Replaced 3 times in 2 cells"}},
      {"only the range; a label may become empty",
       {"label A0 = \"ab\"", "label A1 = \"ab\""},
       "replace \"ab\" \"\" A1:A1",
       {"label A0 = \"ab\""},
       {"Replaced 1 time in 1 cell"}},
      {"locked cells are left and counted",
       {"label A0 = \"ab\"", "label A1 = \"ab\"", "lock A1"},
       "replace \"a\" \"c\"",
       {"label A0 = \"cb\"", "label A1 = \"ab\"", "lock A1"},
       {"Replaced 1 time in 1 cell; 1 locked cell left"}},
      {"formulas only when asked",
       {"let A0 = B0+B1", "label A1 = \"B0\""},
       "replace \"B0\" \"C0\"",
       {"let A0 = B0+B1", "label A1 = \"C0\""},
       {"Replaced 1 time in 1 cell"}},
      {"formula texts that still read as formulas",
       {"let A0 = B0+B1", "label A1 = B5#\"B\"", "let A2 = B0"},
       "replace formulas \"B\" \"C\"",
       {"let A0 = C0+C1", "label A1 = C5#\"C\"", "let A2 = C0"},
       {"Replaced 5 times in 3 cells"}},
      {"a formula that would not read is left and counted",
       {"let A0 = B0+B1", "let A1 = B0*2"},
       "replace formulas \"+\" \"+(\"",
       {"let A0 = B0+B1", "let A1 = B0*2"},
       {"Replaced 0 times in 0 cells; 1 formula left that would not read"}},
      {"nothing found",
       {"label A0 = \"ab\""},
       "replace \"z\" \"y\"",
       {"label A0 = \"ab\""},
       {"\"z\" not found"}},
      {"an empty text to find",
       {"label A0 = \"ab\""},
       "replace \"\" \"y\"",
       {"label A0 = \"ab\""},
       {"Nothing to replace: the text to find is empty"}},
  });
  EXPECT_EQ(parse_error_count, errors);
}

// --- titles ---

TEST(Titles, AreSavedUndoneAndReadBack) {
  // Follows the two title settings through every way they travel: typed, saved, undone, redone and
  // read from a file. Typed on one line, they are one step, so a single undo takes both back to 0.
  reset_sheet();
  undo_enable(1);
  run("set titlerows = 2 titlecols = 1");
  EXPECT_EQ(title_rows, 2);
  EXPECT_EQ(title_cols, 1);
  std::vector<std::string> lines = sheet_lines();
  EXPECT_EQ(lines, (std::vector<std::string>{"set titlerows = 2 titlecols = 1"}));
  undo_step();
  EXPECT_EQ(title_rows, 0);
  EXPECT_EQ(title_cols, 0);
  redo_step();
  std::string text = database_text();
  // The text has been taken after the redo, so the history is no longer needed and the reload does
  // not add to it.
  undo_enable(0);
  reload(text);
  EXPECT_EQ(title_rows, 2);
  EXPECT_EQ(title_cols, 1);
  // A setting of 0 is left out of the save: first the titlecols part goes, and with both at 0 the
  // whole line does.
  run("set titlecols = 0");
  EXPECT_EQ(sheet_lines(), (std::vector<std::string>{"set titlerows = 2"}));
  run("set titlerows = 0");
  EXPECT_EQ(sheet_lines(), (std::vector<std::string>{}));
}

// Prints the same sheet twice, once without titles and once with them, and wants the two listings
// equal byte by byte.
TEST(Titles, LeaveTheListingAsItWas) {
  TempDir dir("titles");
  reset_sheet();
  run("leftstring A0 = \"head\"");
  run("fill B1:D30 1 1");
  printfile((dir / "plain.asc").c_str(), 0, 0, table.last_row, table.last_col);
  run("set titlerows = 1 titlecols = 1");
  printfile((dir / "titled.asc").c_str(), 0, 0, table.last_row, table.last_col);
  // Without this check, two listings that both came out empty would compare equal and the test
  // would pass on nothing.
  EXPECT_FALSE(read_file(dir / "plain.asc").empty());
  EXPECT_EQ(read_file(dir / "titled.asc"), read_file(dir / "plain.asc"));
}

}  // namespace

// The listing export: numbers as displayed, labels aligned, spilling into empty
// neighbours and cut by taken slots and the range's end, repeat labels, hidden rows
// and columns, default names, the question before overwriting the database, pipes.
#include "test_export_support.h"

namespace {

// The fixture for the tests below: list() writes a range to a file and reads the whole file back,
// so the expected text holds each line's padding and newline. Rows and columns count from 0 and
// both corners are included.
struct Listing : ExportTest {
  std::string list(int row0, int col0, int row1, int col1) {
    std::string out = path("out.asc");
    printfile(out.c_str(), row0, col0, row1, col1);
    return read_text(out);
  }
};

// Columns are 10 wide here. Centring "Price" leaves 5 blanks, 2 before it and 3 after. A line
// stops after its last filled cell, and the empty row 3 still gives a bare newline.
TEST_F(Listing, AlignmentNumbersPicturesAndRepeatLabels) {
  label(0, 0, "Name", ALIGN_LEFT);
  label(0, 1, "Qty", ALIGN_RIGHT);
  label(0, 2, "Price", ALIGN_CENTRE);
  label(1, 0, "Widget", ALIGN_LEFT);
  number(1, 1, 3);
  number(1, 2, 12.5, "$#,##0.00");
  // The backslash marks a repeat label: "-=" is written five times to fill the width of 10.
  label(2, 0, "\\-=", ALIGN_LEFT);
  EXPECT_EQ(list(0, 0, 3, 2),
            "Name             Qty  Price   \n"
            "Widget          3.00    $12.50\n"
            "-=-=-=-=-=\n"
            "\n");
}

TEST_F(Listing, LabelsSpillIntoEmptyNeighbours) {
  // The 26 characters need three columns of 10, which leaves 4 blanks: after the text for a left
  // label, before it for a right one. The range has a fourth column, but nothing reaches it, so
  // the line ends at 30.
  struct { const char *name; int align; const char *line; } cases[] = {
      {"left", ALIGN_LEFT, "A label of 26 characters..    \n"},
      {"right", ALIGN_RIGHT, "    A label of 26 characters..\n"},
      {"centred starts at its column", ALIGN_CENTRE, "A label of 26 characters..    \n"},
  };
  for (auto &c : cases) {
    label(0, 0, "A label of 26 characters..", c.align);
    EXPECT_EQ(list(0, 0, 0, 3), c.line) << c.name;
  }
}

// A cut label keeps its beginning whatever its alignment: the right-aligned one in row 2 has 27
// characters, and the 20 of the two listed columns hold its first 20.
TEST_F(Listing, SpillStopsAtTakenSlotsAndTheRangeEnd) {
  label(0, 0, "Cut at the next number", ALIGN_LEFT);
  number(0, 1, 1);
  label(1, 0, "Cut at the next label", ALIGN_LEFT);
  label(1, 2, "x", ALIGN_LEFT);
  label(2, 0, "Cut at the end of the range", ALIGN_RIGHT);
  EXPECT_EQ(list(0, 0, 2, 1),
            "Cut at the      1.00\n"
            "Cut at the next labe\n"  // B1 is empty: the label takes A and B, cut at the end
            "Cut at the end of th\n");
}

// A number too wide for its column is asterisks, as on the screen: its digits
// running on would read as part of the next column. Error words run on.
TEST_F(Listing, NumbersTooWideForTheColumnAreAsterisks) {
  number(0, 0, 1234567890123.0);
  label(0, 1, "X", ALIGN_RIGHT);
  // Unlike a label, a number doesn't spill: the cell to its right is empty here and it still turns
  // to asterisks.
  number(1, 0, 1234567890123.0);
  // The error is set on a cell holding 0, so the listing must show the word in place of the
  // number.
  Cell *e = number(2, 1, 0);
  e->error = EVAL_ERROR;
  Cell *inv = number(2, 2, 0);
  inv->error = EVAL_INVALID;
  number(3, 0, 1234567.0);  // 1234567.00 fits the width of 10 exactly
  EXPECT_EQ(list(0, 0, 3, 2),
            "**********         X\n"
            "**********\n"
            "               ERROR   INVALID\n"
            "1234567.00\n");
}

TEST_F(Listing, HiddenRowsAndColumnsAreLeftOut) {
  label(0, 0, "a", ALIGN_LEFT);
  label(0, 1, "b", ALIGN_LEFT);
  label(0, 2, "c", ALIGN_LEFT);
  label(1, 0, "hidden row", ALIGN_LEFT);
  // The two visible columns give 20 places, so the label is cut there, although it passes over the
  // hidden column between them.
  label(2, 0, "A label that spills over B", ALIGN_LEFT);
  table.row_is_hidden[1] = 1;
  table.col_is_hidden[1] = 1;
  EXPECT_EQ(list(0, 0, 2, 2),
            "a         c         \n"
            "A label that spills \n");  // the hidden column adds no width
}

// 1.50 fills the width of 4 exactly. 1500 is 1.5k, which at precision 0 rounds to 2k and is set
// right in 12 places. The repeat label follows the column's own width, hence four asterisks.
TEST_F(Listing, ColumnWidthsAndFormatsApply) {
  table.col_width[0] = 4;
  table.col_width[1] = 12;
  table.col_precision[1] = 0;
  table.col_format[1] = FMT_ENGINEERING;
  number(0, 0, 1.5);
  number(0, 1, 1500);
  label(1, 0, "\\*", ALIGN_LEFT);
  EXPECT_EQ(list(0, 0, 1, 1), "1.50          2k\n****\n");
}

TEST_F(Listing, ReadingDoesNotCreateCells) {
  label(0, 0, "A label that spills far", ALIGN_LEFT);
  // Taken after the label is stored and before the listing, so a difference can come only from
  // reading the range, which goes well past the one filled cell.
  int last_row = table.last_row, last_col = table.last_col;
  list(0, 0, 5, 5);
  EXPECT_EQ(cell_peek(0, 1), nullptr);
  EXPECT_EQ(cell_peek(5, 5), nullptr);
  EXPECT_EQ(table.last_row, last_row);
  EXPECT_EQ(table.last_col, last_col);
}

// The last number is in column 28, so the line has 29 fields of 100 and a newline, 2901 bytes,
// more than 2 KB can hold.
TEST_F(Listing, LongLinesGrowTheBuffer) {
  for (int c = 0; c < 30; c++)
    table.col_width[c] = 100;
  for (int c = 0; c < 30; c += 2)
    number(0, c, c);
  std::string text = list(0, 0, 0, 29);
  EXPECT_EQ(text.size(), 28u * 100u + 100u + 1u);  // ends with the field of AC0
  EXPECT_GE(print_buf_kb, 3);
  EXPECT_EQ(text.substr(2800, 100), std::string(95, ' ') + "28.00");
}

TEST_F(Listing, DefaultNameReplacesTheDatabaseExtension) {
  snprintf(cur_file, sizeof cur_file, "%s", path("sheet.zarn").c_str());
  label(0, 0, "x", ALIGN_LEFT);
  // An empty name makes printfile derive one from cur_file. The result differs from the database's
  // own name, so no question is asked.
  printfile("", 0, 0, 0, 0);
  EXPECT_EQ(read_text(path("sheet.asc")), "x         \n");
  EXPECT_TRUE(fake_ui.questions.empty());
}

TEST_F(Listing, OverwritingTheDatabaseNeedsAYes) {
  std::string db = path("sheet.zarn");
  snprintf(cur_file, sizeof cur_file, "%s", db.c_str());
  std::ofstream(db) << "let A0 = 1\n";
  label(0, 0, "x", ALIGN_LEFT);
  // The "yes" case has to be last, since it replaces the database text that the other two expect
  // to find untouched.
  struct { const char *name; int answer; const char *contents; } cases[] = {
      {"no", 0, "let A0 = 1\n"}, {"no answer", -1, "let A0 = 1\n"}, {"yes", 1, "x         \n"}};
  for (auto &c : cases) {
    // Clears the question of the pass before, so that the count of one below holds for each case.
    fake_ui_reset();
    fake_ui.yes_no_answers.push_back(c.answer);
    printfile(db.c_str(), 0, 0, 0, 0);
    ASSERT_EQ(fake_ui.questions.size(), 1u) << c.name;
    EXPECT_EQ(fake_ui.questions[0], "Confirm that you want to destroy the data base: (y,n)") << c.name;
    EXPECT_EQ(read_text(db), c.contents) << c.name;
  }
}

TEST_F(Listing, OutputThatCannotBeOpened) {
  std::string bad = path("missing/dir/out.asc");
  printfile(bad.c_str(), 0, 0, 0, 0);
  EXPECT_EQ(fake_ui_last_message(), "Can't create file \"" + bad + "\": No such file or directory");
  EXPECT_FALSE(file_exists(bad));
}

TEST_F(Listing, FailedWritesAreReported) {
  label(0, 0, "x", ALIGN_LEFT);
  // Opening /dev/full succeeds and writing to it fails, so this reaches the error after the open,
  // which the test above can't.
  printfile("/dev/full", 0, 0, 0, 0);
  EXPECT_EQ(fake_ui_last_message(), "Can't write file \"/dev/full\": No space left on device");
}

TEST_F(Listing, PipeToACommand) {
  label(0, 0, "piped", ALIGN_LEFT);
  std::string target = path("piped.txt");
  // The leading bar makes the rest a shell command. The quotes keep the path one word.
  std::string command = "|cat > '" + target + "'";
  printfile(command.c_str(), 0, 0, 0, 0);
  // The command must have been waited for, or the file might be read before cat has written it.
  EXPECT_EQ(fake_ui.children_waited, 1);
  EXPECT_EQ(read_text(target), "piped     \n");
}

}  // namespace

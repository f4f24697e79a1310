// Comma- and tab-separated text: the field scanner (quotes, line breaks, errors
// with their lines), which fields are numbers, putting a text into cells at an
// origin (empty fields, locked cells, the table's limits), .csv/.tsv loads through
// get and merge, the writer (quoting, numbers that read back, errors, formulas by
// value), round trips, and the tblstyle words csv and tsv.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include "database_text.h"
#include "fake_ui.h"
#include "files/csv.h"
#include "files/exchange_number.h"
#include "files/files.h"
#include "files/table_export.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "formula/number_text.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

// The records of a text as the scanner and csv_field_value see them: fields
// joined by '|', records by '/'; or "error N at line L".
std::string scanned(const std::string &text, int separator = ',') {
  // The whole text is checked before any field is scanned, so the loop below meets only text
  // without errors.
  CsvResult r;
  if (csv_check_text(text.data(), text.size(), separator, 0, 0, &r) != 0)
    return "error " + std::to_string(r.error) + " at line " + std::to_string(r.line);
  std::string out;
  size_t pos = csv_bom_length(text.data(), text.size());
  bool record_start = true;
  // The second condition matters when the text ends right after a separator: for "a," the position
  // is already at the end, but the record is still open and one more empty field is due.
  while (pos < text.size() || !record_start) {
    CsvField f = csv_scan_field(text.data(), text.size(), pos, separator);
    // A decoded value is no longer than its raw field, since a doubled quote becomes one and CR LF
    // becomes LF. The buffer can therefore be sized from the raw span and then cut to the returned
    // length.
    std::string value(f.end - f.start + 1, '\0');
    value.resize(csv_field_value(text.data(), f, value.data(), nullptr));
    if (!record_start)
      out += "|";
    out += value;
    pos = f.next;
    record_start = f.record_end;
    if (record_start)
      out += "/";
  }
  return out;
}

TEST(CsvScan, FieldsAndRecords) {
  // The text is a std::string because one case holds a NUL byte; that case passes its length, 6,
  // as construction from the bare literal would stop at the NUL.
  struct { const char *name; std::string text; int separator; const char *fields; } cases[] = {
      {"plain", "a,b,c\n1,2,3\n", ',', "a|b|c/1|2|3/"},
      {"no final line break", "a,b", ',', "a|b/"},
      {"CR LF and a lone CR end records", "a\r\nb\rc\n", ',', "a/b/c/"},
      {"empty fields and a trailing separator", ",x,,\n", ',', "|x||/"},
      {"a blank line is an empty record", "a\n\nb\n", ',', "a//b/"},
      {"ragged rows", "a\nb,c,d\ne,f\n", ',', "a/b|c|d/e|f/"},
      {"quoted separator and quotes", "\"x,y\",\"say \"\"hi\"\"\"\n", ',', "x,y|say \"hi\"/"},
      {"line breaks inside quotes are kept, each one LF", "\"a\nb\",\"c\r\nd\",\"e\rf\"\n", ',', "a\nb|c\nd|e\nf/"},
      {"a quote inside a plain field is kept", "5\" disk,x\n", ',', "5\" disk|x/"},
      {"an empty quoted field", "\"\",a\n", ',', "|a/"},
      {"byte order mark skipped", "\xEF\xBB\xBFname,x\n", ',', "name|x/"},
      {"tabs separate, commas are text", "a,b\tc\n", '\t', "a,b|c/"},
      {"blanks are kept", " a , b \n", ',', " a | b /"},
      {"bytes beyond ASCII are kept", "\xC3\xA9t\xC3\xA9,\xFF\n", ',', "\xC3\xA9t\xC3\xA9|\xFF/"},
      {"unclosed quote: the line it opens", "a\nb,\"c\nd\n", ',', "error 1 at line 2"},
      {"text after a closing quote", "a\n\"x\ny\"z\n", ',', "error 2 at line 3"},
      {"NUL byte", std::string("a\nb\0c\n", 6), ',', "error 3 at line 2"},
      // in TSV a quote opens a field only when a quote closes it before a tab or
      // a line end; quotes in prose are text
      {"TSV: quotes in prose", "\"Hi,\" she said\t3\n", '\t', "\"Hi,\" she said|3/"},
      {"TSV: a quote in the middle", "say \"x\"\t\"a\"b\n", '\t', "say \"x\"|\"a\"b/"},
      {"TSV: quoted tab and line break", "\"a\tb\"\t\"c\nd\"\n", '\t', "a\tb|c\nd/"},
      {"TSV: doubled quote", "\"x\"\"y\"\t1\n", '\t', "x\"y|1/"},
      {"TSV: a quote never closed is text", "\"open\tx\ny\n", '\t', "\"open|x/y/"},
      {"TSV: a quote at the very end closes", "\"z\"", '\t', "z/"},
      {"CSV keeps its errors", "\"Hi,\" she said,3\n", ',', "error 2 at line 1"},
  };
  for (auto &c : cases)
    EXPECT_EQ(scanned(c.text, c.separator), c.fields) << c.name;
}

// The digit limit concerns whole numbers written without an exponent. Past 15 digits they count as
// numbers only if the rest are zeros: 12345678901234500 is 15 digits and two zeros and passes,
// 1000000000000001 ends in a 1 and stays text. A fraction lifts both this limit and the leading
// zero rule, so 1234567890123456.5 and 00.5 are numbers.
TEST(CsvScan, WhichValuesAreNumbers) {
  struct { const char *text; bool number; double value; } cases[] = {
      {"12", true, 12},         {"-3", true, -3},      {"+4", true, 4},
      {"0", true, 0},           {"1.5", true, 1.5},    {".5", true, 0.5},
      {"2.", true, 2},          {"1e3", true, 1000},   {"2.5E-1", true, 0.25},
      {"-0", true, 0.0},        {"-0.0", true, 0.0},   {"1e", false, 0},
      {"e5", false, 0},         {".", false, 0},       {"-", false, 0},
      {"", false, 0},           {" 1", false, 0},      {"1 ", false, 0},
      {"1,5", false, 0},        {"1.2.3", false, 0},   {"0x10", false, 0},
      {"inf", false, 0},        {"nan", false, 0},     {"1e5.5", false, 0},
      {"=1+2", false, 0},       {"@sum(A0:A3)", false, 0}, {"1e400", false, 0},
      {"--1", false, 0},
      // codes with a leading zero stay as written
      {"007", false, 0},        {"08123", false, 0},   {"0012", false, 0},
      {"-007", false, 0},       {"00.5", true, 0.5},   {"0.25", true, 0.25},
      // whole numbers of more than 15 digits: card numbers, identifiers
      {"999999999999999", true, 999999999999999},
      {"4111111111111111", false, 0}, {"-1234567890123456", false, 0},
      {"12345678901234567890", false, 0}, {"100000000000000000000", true, 1e20},
      {"1000000000000001", false, 0},   {"-12345678901234500", true, -12345678901234500.0},
      {"1e+15", true, 1e15},    {"1.1805916207174113e+21", true, 1180591620717411303424.0},
      {"1234567890123456.5", true, 1234567890123456.5},
  };
  for (auto &c : cases) {
    // No row expects -99, so a value that was never stored shows up as a mismatch.
    double v = -99;
    EXPECT_EQ(csv_value_is_number(c.text, strlen(c.text), &v), c.number) << c.text;
    if (c.number) {
      EXPECT_EQ(v, c.value) << c.text;
      // 0.0 and -0.0 compare equal, so only the sign bit shows that "-0" is read as plain zero.
      EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.text;
    }
  }
  // Correctly rounded, as the program that wrote it meant: not the language's
  // own reading, which builds 0.3 as 3 x 0.1.
  double v;
  // 0.3 and 0.1 + 0.2 are different doubles, and 3 x 0.1 gives the second one. The reader must
  // return each for its own text, or a value would change on its way through a file.
  ASSERT_TRUE(csv_value_is_number("0.3", 3, &v));
  EXPECT_EQ(v, 0.3);
  ASSERT_TRUE(csv_value_is_number("0.30000000000000004", 19, &v));
  EXPECT_EQ(v, 0.1 + 0.2);
}

// A separator wins when it divides the records evenly and its rival does not; separators inside
// quotes don't count. In "1,5;2" and "3,5;4" each line has one comma and one semicolon, so the
// result is 0 and the two candidates come back through first and second for the caller to choose
// from.
TEST(CsvScan, SeparatorOfAFileFromItsFirstRecords) {
  struct { const char *name, *text; int separator, first, second; } cases[] = {
      {"commas", "a,b,c\n1,2,3\n", ',', 0, 0},
      {"semicolons with decimal commas", "Name;Price\nApple;1,5\nPear;2,25\n", ';', 0, 0},
      {"semicolons, commas quoted", "\"a,b\";c\n\"d,e\";f\n", ';', 0, 0},
      {"commas, semicolons quoted", "\"a;b\",c\n\"x;y\",d\n", ',', 0, 0},
      {"tabs in a .csv", "a\tb\n1,5\t2\n", '\t', 0, 0},
      {"commas in prose beside semicolons", "note;n\nsay a, b;1\nc;2\n", ';', 0, 0},
      {"a blank line and a byte order mark", "\xEF\xBB\xBF" "a;b\n\n1;2\n", ';', 0, 0},
      {"ragged commas", "a,b,c\n1,2\n", ',', 0, 0},
      {"ragged semicolons", "a;b;c\n1;2\n", ';', 0, 0},
      {"one column", "a\nb\n", ',', 0, 0},
      {"empty", "", ',', 0, 0},
      {"both even: the text does not say", "1,5;2\n3,5;4\n", 0, ',', ';'},
  };
  for (auto &c : cases) {
    int first = -1, second = -1;
    EXPECT_EQ(csv_detect_separator(c.text, strlen(c.text), &first, &second), c.separator) << c.name;
    if (c.separator == 0) {
      EXPECT_EQ(first, c.first) << c.name;
      EXPECT_EQ(second, c.second) << c.name;
    }
  }
  // A separator is named by one character or by the word TAB. Letters, digits, the quote, blanks
  // and line breaks give 0, as do empty and longer names.
  EXPECT_EQ(csv_separator_named(";"), ';');
  EXPECT_EQ(csv_separator_named("TAB"), '\t');
  EXPECT_EQ(csv_separator_named("|"), '|');
  for (const char *bad : {"", ";;", "\"", "a", "7", " ", "\n"})
    EXPECT_EQ(csv_separator_named(bad), 0) << '"' << bad << '"';
}

// This reading wants exactly one comma as the decimal sign: "15" has none and is refused here
// although it is a number elsewhere, and "1.234,5" is refused because points are not taken as
// digit grouping. As with 00.5, a fraction makes leading zeros harmless, so "0012,5" is 12.5.
TEST(CsvScan, NumbersWithADecimalComma) {
  struct { const char *text; bool number; double value; } cases[] = {
      {"1,5", true, 1.5},  {"-0,25", true, -0.25}, {"2,5e3", true, 2500}, {",5", true, 0.5},
      {"1,5,0", false, 0}, {"1.234,5", false, 0},  {"15", false, 0},      {"a,b", false, 0},
      {"0012,5", true, 12.5},
  };
  for (auto &c : cases) {
    double v = -99;
    EXPECT_EQ(csv_value_is_comma_number(c.text, strlen(c.text), &v), c.number) << c.text;
    if (c.number) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// A tab anywhere decides for tabs, even beside a comma. For file names only the ending counts, in
// either case: the directory dir.tsv does not matter, and "csv" without a point is no CSV name and
// gives 0.
TEST(CsvScan, SeparatorOfPastedText) {
  EXPECT_EQ(csv_guess_separator("a\tb,c", 5), '\t');
  EXPECT_EQ(csv_guess_separator("a,b", 3), ',');
  EXPECT_EQ(csv_guess_separator("", 0), ',');
  EXPECT_EQ(csv_file_separator("x.csv"), ',');
  EXPECT_EQ(csv_file_separator("dir.tsv/X.CsV"), ',');
  EXPECT_EQ(csv_file_separator("x.TSV"), '\t');
  EXPECT_EQ(csv_file_separator("x.csv~"), 0);
  EXPECT_EQ(csv_file_separator(".csv"), ',');
  EXPECT_EQ(csv_file_separator("csv"), 0);
}

// --- into cells ---

// Every non-empty cell in row order: A0=3 (number), B0<'x' (left label),
// B0>'x' (right), B0|'x' (centred); '#' marks a locked cell.
std::string written(int row0, int col0, int row1, int col1, int separator);  // below

// The tests compare whole sheets through this text, so a cell written in the wrong place shows up
// as well as a missing one. A cell with neither value nor label is left out even when it is
// locked.
std::string cells() {
  std::string out;
  for (int r = 0; r < table.alloc_rows; r++)
    for (int c = 0; c < table.alloc_cols; c++) {
      const Cell *cell = cell_peek(r, c);
      if (!cell || (!(cell->flags & CELL_VALID) && !cell->label))
        continue;
      char name[16];
      snprintf(name, sizeof name, "%s%d", column_name(c), r);
      if (!out.empty())
        out += " ";
      out += name;
      if (cell->flags & CELL_VALID) {
        char v[40];
        // Seventeen significant digits tell any two different doubles apart, so equal texts mean
        // equal values.
        snprintf(v, sizeof v, "=%.17g", cell->value);
        out += v;
      }
      if (cell->label) {
        out += cell->flags & CELL_LEFT ? "<" : cell->flags & CELL_CENTRE ? "|" : ">";
        out += "'" + std::string(cell->label) + "'";
      }
      if (cell->flags & CELL_LOCKED)
        out += "#";
    }
  return out;
}

// These globals are set here and not left to reset_sheet, as the tests change them directly. The
// invariants are checked after every test, so a load that leaves the table damaged fails even if
// its cells look right.
struct CsvCells : ::testing::Test {
  void SetUp() override {
    reset_sheet();
    cur_file[0] = '\0';
    load_failures = 0;
    tblstyle = 0;
  }
  void TearDown() override {
    EXPECT_EQ(check_table_invariants(), "");
    cur_file[0] = '\0';
    tblstyle = 0;
  }
  // Tests that don't look at the counts may leave r null; the local result then takes them. The
  // return value is 0 on success and -1 on an error.
  static int put(const std::string &text, int row = 0, int col = 0, CsvResult *r = nullptr,
                 int separator = ',') {
    CsvResult local;
    return csv_put_text(text.data(), text.size(), separator, row, col, r ? r : &local);
  }
};

// Text that looks like a formula becomes a label, so reading a CSV text calculates nothing: "=1+2"
// stays those four characters. The counts cover the whole text, four records of two fields with
// none empty, hence 8 cells.
TEST_F(CsvCells, NumbersAndLeftLabelsByteForByte) {
  CsvResult r;
  ASSERT_EQ(put("name,qty\n\"Smith, J.\",3\n=1+2,@sum(A0:A1)\n-0.5,1e2\n", 0, 0, &r), 0);
  EXPECT_EQ(cells(),
            "A0<'name' B0<'qty' A1<'Smith, J.' B1=3 A2<'=1+2' B2<'@sum(A0:A1)' A3=-0.5 B3=100");
  EXPECT_EQ(r.rows, 4);
  EXPECT_EQ(r.cols, 2);
  EXPECT_EQ(r.cells, 8);
  EXPECT_GT(modified, 0);
  EXPECT_GT(changed_count, 0);
}

TEST_F(CsvCells, AtAnOriginEmptyFieldsLeaveCellsAsTheyWere) {
  type_line("let C3 = 9");
  type_line("leftstring D3 = \"keep\"");
  type_line("let E4 = 1");
  type_line("label E4 = \"both\"");
  // The origin is row 3, column 2, which is C3. A quoted empty field is treated like a bare one
  // and leaves C4 alone.
  ASSERT_EQ(put(",x\n\"\",y,new\n", 3, 2), 0);
  // C3 and C4 keep their contents; E4's number and label give way to the field.
  EXPECT_EQ(cells(), "C3=9 D3<'x' D4<'y' E4<'new'");
}

// B0 was 20 while A0 held 1+1. It becomes 50 only if its formula still refers to the cell that now
// holds the plain 5, so the cell must be changed in place.
TEST_F(CsvCells, ReplacingAFormulaKeepsReferencesToTheCell) {
  type_line("let A0 = 1+1");
  type_line("let B0 = A0*10");
  recalc();
  ASSERT_EQ(put("5\n"), 0);
  recalc();
  EXPECT_EQ(cell_peek(0, 0)->expr, nullptr);
  EXPECT_EQ(cell_peek(0, 1)->value, 50);
}

// The locked count covers every skipped cell, but the position is that of the first, B0. A1 is
// locked and empty, so it is missing from the cell text; the field after it still lands in B1, as
// a skipped cell keeps its column.
TEST_F(CsvCells, LockedCellsAreSkipped) {
  type_line("let B0 = 7");
  type_line("lock B0");
  type_line("lock A1");
  CsvResult r;
  ASSERT_EQ(put("a,b,c\nd,e\n", 0, 0, &r), 0);
  EXPECT_EQ(cells(), "A0<'a' B0=7# C0<'c' B1<'e'");
  EXPECT_EQ(r.locked, 2);
  EXPECT_EQ(r.locked_row, 0);
  EXPECT_EQ(r.locked_col, 1);
  EXPECT_EQ(r.cells, 3);
}

TEST_F(CsvCells, AnErrorChangesNothing) {
  type_line("let A0 = 1");
  std::string before = cells();
  int modified_before = modified;
  struct { const char *name; std::string text; int row, col, error, line; } cases[] = {
      {"unclosed quote late in the text", "x,y\nz\n\"open", 0, 0, CSV_OPEN_QUOTE, 3},
      {"NUL", std::string("x\0", 2), 0, 0, CSV_NUL, 1},
      {"past column ZZ", "a,b,c\n", 0, MAX_TABLE_COLS - 2, CSV_TOO_WIDE, 1},
      {"past the last row", "a\nb\nc\n", MAX_TABLE_ROWS - 2, 0, CSV_TOO_LONG, 3},
  };
  for (auto &c : cases) {
    CsvResult r;
    EXPECT_EQ(put(c.text, c.row, c.col, &r), -1) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
    EXPECT_EQ(r.line, c.line) << c.name;
    EXPECT_EQ(cells(), before) << c.name;
    EXPECT_EQ(modified, modified_before) << c.name;
  }
  EXPECT_STREQ(csv_error_text(CSV_TOO_WIDE), "The table can't be any wider");
}

// The origin is the last cell the table can hold, BL16777215: 64 columns times 16777216 rows use
// up all the slots. Only a field with content needs a cell, so the empty fields to its right and
// the blank lines below it must not count against the limits.
TEST_F(CsvCells, EmptyFieldsPastTheEdgeAreNoError) {
  ASSERT_EQ(put("a,,,\n\n\n", MAX_TABLE_ROWS - 1, MAX_TABLE_SLOTS / MAX_TABLE_ROWS - 1), 0);
  EXPECT_EQ(cells(), "BL16777215<'a'");
}

// --- files ---

struct CsvFiles : CsvCells {
  // The framework builds a new fixture for each test, so no test sees another's files.
  TempDir dir{"csv"};
  std::string file(const std::string &name, const std::string &text) {
    write_file(dir / name, text);
    return dir / name;
  }
};

// The second argument 1 makes this a get: Z9 disappears and the cursor on D5 plays no part in
// where the data goes. The change count is cleared first because a get over unsaved changes asks
// about saving.
TEST_F(CsvFiles, GetReplacesTheSheetFromA0) {
  type_line("let Z9 = 1");
  modified = 0;
  cursor_row = 5;
  cursor_col = 3;
  std::string path = file("data.csv", "a,1\r\nb,2\r\n");
  load_file(path.c_str(), 1);
  EXPECT_EQ(cells(), "A0<'a' B0=1 A1<'b' B1=2");
  EXPECT_STREQ(cur_file, "") << "a CSV file is no database to save to";
  EXPECT_EQ(modified, 0);
  EXPECT_TRUE(fake_ui.messages.empty());
}

// With 0 as second argument the load merges, and the cursor on B2 becomes the origin. The upper
// case .TSV must still choose the tab, or the line would end up in a single cell.
TEST_F(CsvFiles, MergeGoesToTheCursorAndKeepsTheCurrentFile) {
  snprintf(cur_file, sizeof cur_file, "%s", "sheet.zarn");
  cursor_row = 2;
  cursor_col = 1;
  std::string path = file("more.TSV", "x\t\"a\tb\"\n");
  load_file(path.c_str(), 0);
  EXPECT_EQ(cells(), "B2<'x' C2<'a\tb'");
  EXPECT_STREQ(cur_file, "sheet.zarn");
  EXPECT_GT(modified, 0);
}

TEST_F(CsvFiles, TheStartUpFileDoesNotStayTheCurrentFile) {
  std::string path = file("start.csv", "1\n");
  snprintf(cur_file, sizeof cur_file, "%s", path.c_str());
  // The argument is the very buffer that the load empties, so the path has to be used before
  // cur_file is cleared.
  load_file(cur_file, 0);  // as the window program and plexa-batch start
  EXPECT_EQ(cells(), "A0=1");
  EXPECT_STREQ(cur_file, "");
}

// The text is read and checked before the old sheet is given up, which is why A0 survives both a
// syntax error and a missing file. Each failed load adds one to load_failures, and the message
// names the line where the quote opens.
TEST_F(CsvFiles, AFailingGetLeavesTheSheetAsItWas) {
  type_line("let A0 = 42");
  modified = 0;
  std::string path = file("bad.csv", "a,b\n1,\"2\n3,4\n");
  load_file(path.c_str(), 1);
  EXPECT_EQ(cells(), "A0=42");
  EXPECT_EQ(fake_ui_last_message(), "Quoted field not closed (line 2 of file \"" + path + "\")");
  EXPECT_EQ(load_failures, 1);
  load_file((dir / "missing.csv").c_str(), 1);
  EXPECT_EQ(fake_ui_last_message(), "Can't read file \"" + dir / "missing.csv" + "\"");
  EXPECT_EQ(cells(), "A0=42");
  EXPECT_EQ(load_failures, 2);
}

// A line break inside a field stays in its label, and the save and the CSV
// export give it back.
TEST_F(CsvFiles, KeepsLineBreaksAndReportsLockedCells) {
  type_line("lock B0");
  std::string path = file("notes.csv", "\"two\r\nlines\",x\n\"C:\\\n\"\"q\"\"\n\",1\n");
  load_file(path.c_str(), 0);
  EXPECT_EQ(cells(), "A0<'two\nlines' A1<'C:\\\n\"q\"\n' B1=1");
  // The fields around the locked cell still load, and the user gets a message naming B0 instead of
  // a failed load.
  EXPECT_EQ(fake_ui.messages, std::vector<std::string>{"Cell B0 is locked"});
  std::string csv = written(0, 0, 1, 1, ',');
  EXPECT_EQ(csv, "\"two\nlines\",\n\"C:\\\n\"\"q\"\"\n\",1\n");
  std::string before = cells(), text = database_text();
  // In a database a line break in a label is written as \n between two quoted pieces, which keeps
  // the statement on one line. The reload shows that the pieces are joined again.
  EXPECT_NE(text.find("leftstring A0 = \"two\"\\n\"lines\"\n"), std::string::npos) << text;
  reload(text);
  EXPECT_EQ(cells(), before);
}

// A file that is not UTF-8 is ISO 8859-1 from end to end: one invalid byte makes
// the whole file Latin-1, and a byte order mark keeps it UTF-8 as it is.
TEST_F(CsvFiles, Latin1FilesAreConvertedWhole) {
  struct Case {
    const char *name, *text, *want;
  } cases[] = {
      {"a Latin-1 file keeps its accents", "caf\xe9,1\nM\xfcnster,\"a\xa0\n\xbd\"\n",
       "A0<'caf\xc3\xa9' B0=1 A1<'M\xc3\xbcnster' B1<'a\xc2\xa0\n\xc2\xbd'"},
      {"a UTF-8 file stays as it is", "caf\xc3\xa9,\xe2\x82\xac\n",
       "A0<'caf\xc3\xa9' B0<'\xe2\x82\xac'"},
      {"one invalid byte makes the whole file Latin-1", "\xc3\xa9,\xe9\n",
       "A0<'\xc3\x83\xc2\xa9' B0<'\xc3\xa9'"},
      {"a byte order mark keeps it UTF-8", "\xef\xbb\xbf\xc3\xa9,\xe9\n", "A0<'\xc3\xa9' B0<'\xe9'"},
  };
  // The third case shows the cost of the rule: the valid pair C3 A9 is taken as two Latin-1
  // characters and becomes four bytes, because a lone E9 follows later. With a byte order mark
  // that same E9 is kept unconverted.
  for (auto &c : cases) {
    reset_sheet();
    load_file(file("latin.csv", c.text).c_str(), 1);
    EXPECT_EQ(cells(), c.want) << c.name;
  }
  std::string bad = file("bad.csv", "caf\xe9\n\"open\n");
  load_file(bad.c_str(), 1);
  EXPECT_EQ(fake_ui_last_message(), "Quoted field not closed (line 2 of file \"" + bad + "\")");
}

TEST_F(CsvFiles, GetAndMergeTypedOnTheCommandLine) {
  std::string path = file("typed.csv", "7,8\n");
  type_line("get \"" + path + "\"");
  EXPECT_EQ(cells(), "A0=7 B0=8");
  type_line("goto C5");
  type_line("merge \"" + path + "\"");
  EXPECT_EQ(cells(), "A0=7 B0=8 C5=7 D5=8");
  EXPECT_EQ(line_pos, -1);
}

// The inner get discards Z0, which the outer file has just set, without a second question: only
// the user's own get asks. Reading then goes on in the outer file, so C0 adds the freshly loaded 3
// and 4, and the outer file stays the current one with no changes pending.
TEST_F(CsvFiles, AGetInsideAFileAsksNothing) {
  std::string inner = file("inner.csv", "3,4\n");
  std::string outer = file("outer.plx", "let Z0 = 1\nget \"" + inner + "\"\nlet C0 = A0+B0\n");
  type_line("let A5 = 9");  // unsaved changes
  fake_ui.yes_no_answers.push_back(0);  // the user's get: do not save first
  load_file(outer.c_str(), 1);
  recalc();
  EXPECT_EQ(fake_ui.questions.size(), 1u);
  EXPECT_EQ(cells(), "A0=3 B0=4 C0=7");
  EXPECT_EQ(std::string(cur_file), outer);
  EXPECT_EQ(modified, 0);
}

// Inside a merged file the inner get acts as a merge. If it cleared the sheet, the user's unsaved
// A5 would be lost without a question.
TEST_F(CsvFiles, AGetInsideAMergedFileKeepsTheUsersWork) {
  std::string inner = file("inner.csv", "3,4\n");
  std::string outer = file("outer.plx", "get \"" + inner + "\"\n");
  type_line("let A5 = 9");
  load_file(outer.c_str(), 0);
  EXPECT_EQ(cells(), "A0=3 B0=4 A5=9");
  EXPECT_TRUE(fake_ui.questions.empty());
  EXPECT_GT(modified, 0);
}

TEST_F(CsvFiles, ReadPlainWhileEncryptionIsOn) {
  std::string path = file("plain.csv", "1,x\n");
  encrypt_files = 1;  // would start crypt for a database
  load_file(path.c_str(), 0);
  // The flag is global and the fixture does not restore it, so it is switched off before any
  // check.
  encrypt_files = 0;
  EXPECT_EQ(cells(), "A0=1 B0<'x'");
  EXPECT_TRUE(fake_ui.prompts.empty());
}

TEST_F(CsvFiles, AnEndlessDeviceEndsAtOnce) {
  load_file("/dev/zero.csv", 0);  // no such file: the name only ends in .csv
  EXPECT_EQ(load_failures, 1);
  // The link's name passes for a CSV file, but its target never ends, so reading to the end would
  // not return. The load has to look at the kind of file behind the name and refuse it before
  // reading.
  std::string link = dir / "zero.csv";
  ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
  load_file(link.c_str(), 1);
  EXPECT_EQ(fake_ui_last_message(), "Can't read file \"" + link + "\": not a regular file");
  EXPECT_EQ(cells(), "");
}

// --- writing ---

std::string written(int row0, int col0, int row1, int col1, int separator) {
  size_t n;
  char *text = csv_range_text(row0, col0, row1, col1, separator, &n);
  std::string out(text, n);
  EXPECT_EQ(strlen(text), n);
  zarnxfree(text);
  return out;
}

TEST_F(CsvCells, WriterQuotesOnlyWhereNeeded) {
  type_line("leftstring A0 = \"plain\"");
  type_line("leftstring B0 = \"a,b\"");
  type_line("leftstring C0 = \"tab\there\"");
  type_line("rightstring D0 = \"5\\\" disk\"");
  type_line("let A1 = 1/4");
  type_line("let B1 = @sqrt(-1)");  // an error: empty field
  type_line("let C1 = 3");
  type_line("label C1 = \"kg\"");  // number and label: the number
  type_line("let D1 = C1*2");
  recalc();
  // Quoting depends on the separator in use: the comma in B0 needs quotes only in CSV, the tab in
  // C0 only in TSV. Row 2 has no cells but still yields its three separators, so every record has
  // the same number of fields.
  EXPECT_EQ(written(0, 0, 2, 3, ','),
            "plain,\"a,b\",tab\there,\"5\\\"\" disk\"\n"
            "0.25,,3,6\n"
            ",,,\n");
  EXPECT_EQ(written(0, 0, 0, 2, '\t'), "plain\ta,b\t\"tab\there\"\n");
}

// The texts that other programs read back as the same double (the faults' own
// values: a sum written as "0.3", 2^70 as a digit string the scanner wanted).
TEST_F(CsvCells, NumbersAreWrittenForCorrectlyRoundingReaders) {
  // 999999999999999 has 15 digits and is written out; 1000000000000000 has 16 and takes an
  // exponent, which marks it as a number and not an identifier. -(0) is written without its sign.
  struct { const char *formula; const char *text; } cases[] = {
      {"0.1+0.2", "0.30000000000000004"}, {"2^70", "1.1805916207174113e+21"},
      {"481/324", "1.4845679012345678"},  {"1e20", "1e+20"},
      {"-7", "-7"},                       {"10", "10"},
      {"1234567890123", "1234567890123"}, {"999999999999999", "999999999999999"},
      {"1000000000000000", "1e+15"},      {"1/8", "0.125"},
      {"0-0", "0"},                       {"-(0)", "0"},
  };
  for (auto &c : cases) {
    reset_sheet();
    type_line(std::string("let A0 = ") + c.formula);
    recalc();
    EXPECT_EQ(written(0, 0, 0, 0, ','), std::string(c.text) + "\n") << c.formula;
  }
}

// Every finite double comes back through a written field as the same double,
// whole numbers of 16 digits and more included (they take an exponent).
TEST_F(CsvCells, NumberTextReadsBackExactly) {
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(18);
  std::vector<double> values = {1.0 / 3, 0.1 + 0.2, 2.0 / 3 * 1e-40, -1e-60, 9007199254740991.0,
                                4503599627370495.5, 123456.789e-20, 1e15, -1e300, 5e-324,
                                1.7976931348623157e308};
  for (int i = 0; i < 20000; i++) {
    // Random bit patterns reach every exponent, tiny and huge values alike; infinities and NaNs
    // are dropped, as they have no number text.
    uint64_t bits = random();
    double v;
    memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v))
      values.push_back(v);
    // Shifting by 11 leaves 53 bits, which a double holds exactly. Scaling by 2^-10 to 2^59 and
    // rounding down gives whole numbers of very different lengths, which random bit patterns would
    // seldom supply in the range where digits give way to an exponent.
    values.push_back(std::floor(std::ldexp(double(random() >> 11), int(random() % 70) - 10)));
  }
  int wrong = 0;
  for (double v : values) {
    char text[EXCHANGE_NUMBER_SIZE];
    exchange_number_text(v, text);
    double back = -1;
    bool ok = csv_value_is_number(text, strlen(text), &back) && back == v;
    // Every failure is counted but only the first five are printed, so a broken writer does not
    // flood the output.
    if (!ok && wrong++ < 5)
      ADD_FAILURE() << "value " << v << " written " << text;
  }
  EXPECT_EQ(wrong, 0);
}

// The labels are all left-aligned because that is how fields come back; a right-aligned one could
// not match. Several would be misread if written carelessly: A0 starts with the bytes of a byte
// order mark, which a reader skips at the start of a text, and "007" must not turn into 7. D3 is
// the opposite risk, a long whole number that must not return as a label.
TEST_F(CsvCells, SheetRoundTrip) {
  const char *lines[] = {
      "leftstring A0 = \"\xEF\xBB\xBFname\"", "leftstring B0 = \"say \\\"x\\\", then, go\"",
      "leftstring C0 = \" padded \"", "leftstring D0 = \"=not a formula\"",
      "let A1 = 1/3", "let B1 = -0.3", "let C1 = 1e15+0.5", "let D1 = 2^-100",
      "leftstring A2 = \"caf\xC3\xA9\"", "let C2 = 0",
      "leftstring A3 = \" 4\"", "leftstring B3 = \"007\"", "leftstring C3 = \"4111111111111111\"",
      "let D3 = 2^70", "leftstring A4 = \"two\"\\n\"lines\"",
  };
  for (const char *l : lines)
    type_line(l);
  recalc();
  std::string before = cells();
  for (int separator : {',', '\t'}) {
    std::string text = written(0, 0, table.last_row, table.last_col, separator);
    reset_sheet();
    ASSERT_EQ(put(text, 0, 0, nullptr, separator), 0);
    EXPECT_EQ(cells(), before) << (separator == ',' ? "csv" : "tsv");
  }
}

// --- the csv and tsv table styles ---

TEST_F(CsvFiles, TblStylesCsvAndTsv) {
  type_line("leftstring A0 = \"a b\"");
  type_line("let B0 = 2");
  struct { const char *set; int style; const char *options; const char *file; const char *text; } cases[] = {
      {"set tblstyle = csv", TBL_CSV, "set tblstyle = csv\n", "s.csv", "a b,2\n"},
      {"set tblstyle=TSV", TBL_TSV, "set tblstyle = tsv\n", "s.tsv", "a b\t2\n"},
      {"set tblstyle = 6", TBL_CSV, "set tblstyle = csv\n", "s.csv", "a b,2\n"},
  };
  // A style can be set by word in either case or by number, but the options line always writes the
  // word in lower case, so 6 is saved as csv. The output name comes from the current file, with
  // s.zarn turning into s.csv or s.tsv.
  for (auto &c : cases) {
    tblstyle = 0;
    type_line(c.set);
    EXPECT_EQ(tblstyle, c.style) << c.set;
    char *data = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&data, &size);
    write_options_line(out);
    // Closing the stream brings data and size up to date, so they are read only afterwards; the
    // buffer is then freed here.
    fclose(out);
    EXPECT_EQ(std::string(data, size), c.options) << c.set;
    free(data);
    snprintf(cur_file, sizeof cur_file, "%s", (dir / "s.zarn").c_str());
    type_line("tbl \"\"");
    EXPECT_EQ(read_file(dir / c.file), c.text) << c.set;
  }
  EXPECT_TRUE(fake_ui.messages.empty()) << fake_ui_last_message();
}

// The words are not reserved: csv still names A0 in a formula, and means the style only after
// tblstyle =. The options after it on the same line must still be read, hence the check on
// iterations. A longer word such as csvx is refused whole and leaves the style as it was.
TEST_F(CsvCells, ARangeCalledCsvStillWorks) {
  type_line("let A0 = 5");
  type_line("define \"csv\" A0");
  type_line("let B0 = csv*2");
  type_line("set tblstyle = csv iterations = 3");
  recalc();
  EXPECT_EQ(cell_peek(0, 1)->value, 10);
  EXPECT_EQ(tblstyle, TBL_CSV);
  EXPECT_EQ(iterations, 3);
  tblstyle = 0;
  type_line("set tblstyle = csvx");
  EXPECT_EQ(tblstyle, 0);
  EXPECT_EQ(fake_ui_last_message(), "Unintelligible word: set tblstyle = csvx<=");
}

}  // namespace

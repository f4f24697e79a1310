// Reading workbooks: small .xlsx and .ods files made here with libzip, holding
// what the peers write and what the reader must get right -- shared and inline
// strings with rich runs, exact numbers, booleans, errors, shared formulas,
// array formulas, alignment, widths, hidden rows and columns, repeated rows and
// cells, blanks in texts -- read, put into the sheet and checked; and the put
// itself (a merge at the cursor, locked cells, cells beyond the table).
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>
#include <zip.h>
#include "database_text.h"
#include "files/workbook.h"
#include "files/workbook_formula.h"
#include "formula/formula.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

namespace {

// A zip archive of the named parts, as bytes.
std::string zip_of(const std::vector<std::pair<std::string, std::string>> &parts) {
  // mkstemp rewrites the X's in place, so the name has to be a writable array and not a pointer to
  // a literal.
  char path[] = "/tmp/plexa-book-test-XXXXXX";
  int fd = mkstemp(path);
  close(fd);
  int error = 0;
  // mkstemp has already created the file, empty; ZIP_TRUNCATE makes libzip start a new archive in
  // it instead of trying to read one there.
  zip_t *zip = zip_open(path, ZIP_TRUNCATE, &error);
  for (const auto &[name, text] : parts)
    zip_file_add(zip, name.c_str(), zip_source_buffer(zip, text.data(), text.size(), 0), 0);
  // The sources added above point into the strings of parts without copying them, and libzip reads
  // them when zip_close writes the archive. The strings must therefore outlive this call, and the
  // file can be read back only after it.
  zip_close(zip);
  FILE *in = fopen(path, "rb");
  std::string bytes;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, in)) > 0)
    bytes.append(buf, n);
  fclose(in);
  unlink(path);
  return bytes;
}

// The r:id of a sheet leads through XLSX_RELS to the part that holds its cells. First has a target
// relative to xl/, Second an absolute one with a leading slash, so both ways of writing a path are
// covered.
const char XLSX_WORKBOOK[] =
    "<workbook xmlns:r=\"r\"><sheets><sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/>"
    "<sheet name=\"Second\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";
const char XLSX_RELS[] =
    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/other.xml\"/></Relationships>";
// String 0 is "plain". String 1 joins two runs, "ri" and "ch ", into "rich " with its last blank
// kept; the text in rPh is a reading aid and must not be added.
const char XLSX_STRINGS[] =
    "<sst><si><t>plain</t></si><si><r><rPr/><t>ri</t></r><r><t xml:space=\"preserve\">ch </t></r>"
    "<rPh><t>phonetic</t></rPh></si></sst>";
// A cell's s attribute counts the xf entries of cellXfs from 0: s="1" is centred, s="2" is a fill.
// The right-aligned xf in cellStyleXfs is there to mislead: a reader that counted it too would
// shift the numbers by one and give C1 no alignment.
const char XLSX_STYLES[] =
    "<styleSheet><cellStyleXfs><xf><alignment horizontal=\"right\"/></xf></cellStyleXfs>"
    "<cellXfs><xf/><xf applyAlignment=\"1\"><alignment horizontal=\"center\"/></xf>"
    "<xf><alignment horizontal=\"fill\"/></xf></cellXfs></styleSheet>";
// Row 2 has cells without an r attribute, whose columns follow from their order: A2, B2, C2.
// Shared formula 0 is written out in B3 alone; B4 and B5 name it by si and need its references
// moved down by one and two rows. The values stored for B4 and B5 (1.2 and 2) are not what the
// formulas give, so that the check has something to find. D4 lies in the array formula's range but
// carries a plain value.
const char XLSX_SHEET[] =
    "<worksheet><cols><col min=\"2\" max=\"3\" width=\"20.7109375\" customWidth=\"1\"/>"
    "<col min=\"4\" max=\"4\" width=\"5\" hidden=\"1\"/></cols><sheetData>"
    "<row r=\"1\"><c r=\"A1\"><v>0.1000000000000000055511151231257827</v></c>"
    "<c r=\"B1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\" s=\"1\"><v>1</v></c>"
    "<c r=\"D1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c></row>"
    "<row r=\"2\" hidden=\"1\"><c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c>"
    "<c s=\"2\" t=\"inlineStr\"><is><t>-</t></is></c></row>"
    "<row r=\"3\"><c r=\"A3\"><f>A1*10</f><v>1</v></c>"
    "<c r=\"B3\"><f t=\"shared\" ref=\"B3:B5\" si=\"0\">$A$1+A3</f><v>1.1</v></c>"
    "<c r=\"C3\" t=\"str\"><f>B1&amp;\"!\"</f><v>plain!</v></c>"
    "<c r=\"D3\"><f t=\"array\" ref=\"D3:D4\">A1:A2*2</f><v>0.2</v></c></row>"
    "<row r=\"4\"><c r=\"B4\"><f t=\"shared\" si=\"0\"/><v>1.2</v></c><c r=\"D4\"><v>2</v></c></row>"
    "<row r=\"5\"><c r=\"B5\"><f t=\"shared\" si=\"0\"/><v>2</v></c></row>"
    "</sheetData></worksheet>";

std::string xlsx_book(const char *sheet = XLSX_SHEET) {
  return zip_of({{"xl/workbook.xml", XLSX_WORKBOOK}, {"xl/_rels/workbook.xml.rels", XLSX_RELS},
                 {"xl/sharedStrings.xml", XLSX_STRINGS}, {"xl/styles.xml", XLSX_STYLES},
                 {"xl/worksheets/sheet1.xml", sheet},
                 {"xl/worksheets/other.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"B2\"><v>7</v></c>"
                                             "</row></sheetData></worksheet>"}});
}

// The second row element stands for two hidden rows and its first cell for two columns, so one
// element fills four cells with 5. The covered cell in the last row still takes up column A, which
// puts the 1/0 formula in B and the text formula in C. The annotation's paragraph sits inside the
// string cell and must not become part of its text.
const char ODS_CONTENT[] =
    "<office:document-content xmlns:office=\"o\" xmlns:table=\"t\" xmlns:text=\"x\" xmlns:style=\"s\" "
    "xmlns:fo=\"f\" xmlns:calcext=\"c\"><office:automatic-styles>"
    "<style:style style:name=\"co1\" style:family=\"table-column\"><style:table-column-properties "
    "style:column-width=\"2.54cm\"/></style:style>"
    "<style:style style:name=\"ce1\" style:family=\"table-cell\"><style:paragraph-properties "
    "fo:text-align=\"end\"/></style:style></office:automatic-styles><office:body><office:spreadsheet>"
    "<table:table table:name=\"Data\"><table:table-column table:style-name=\"co1\" "
    "table:number-columns-repeated=\"2\"/><table:table-column table:visibility=\"collapse\"/>"
    "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"0.30000000000000004\"/>"
    "<table:table-cell office:value-type=\"string\" table:style-name=\"ce1\"><text:p> two<text:s "
    "text:c=\"2\"/>blanks</text:p><office:annotation><text:p>note</text:p></office:annotation>"
    "</table:table-cell><table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>"
    "</table:table-row>"
    "<table:table-row table:number-rows-repeated=\"2\" table:visibility=\"collapse\"><table:table-cell "
    "table:number-columns-repeated=\"2\" office:value-type=\"float\" office:value=\"5\"/>"
    "<table:table-cell table:formula=\"of:=[.A2]+[.B2]\" office:value-type=\"float\" office:value=\"10\"/>"
    "</table:table-row>"
    "<table:table-row><table:covered-table-cell/><table:table-cell table:formula=\"of:=1/0\" "
    "office:value-type=\"string\" office:string-value=\"\" calcext:value-type=\"error\"><text:p>#DIV/0!"
    "</text:p></table:table-cell><table:table-cell table:formula=\"of:=[.B1]&amp;&quot;x&quot;\" "
    "office:value-type=\"string\" office:string-value=\" two  blanksx\"/></table:table-row>"
    "</table:table><table:table table:name=\"More\"/></office:spreadsheet></office:body>"
    "</office:document-content>";

std::string ods_book() {
  return zip_of({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", ODS_CONTENT}});
}

class WorkbookRead : public ::testing::Test {
protected:
  void SetUp() override { reset_sheet(); }
  // Runs after each test of this fixture, so a put that leaves the cell table inconsistent fails
  // even where the test's own expectations hold.
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
  // Reads the book's sheet into the sheet at (row, col) and recalculates.
  WorkbookResult put(const std::string &bytes, int kind, const char *sheet = "", int row = 0, int col = 0) {
    // A failed read is reported with its error text but does not stop here, as EXPECT_TRUE carries
    // on; the later expectations then fail too.
    WorkbookSheet book;
    std::string error;
    EXPECT_TRUE(workbook_read(bytes.data(), bytes.size(), kind, sheet, &book, &error)) << error;
    WorkbookResult r;
    workbook_put(book, row, col, &r);
    // The recalculation has to come before workbook_check, which compares the sheet's results with
    // the values cached in the file; the count and the cell names it gives are kept for the test
    // to look at.
    recalc();
    char names[128];
    differ = workbook_check(book, row, col, names, sizeof names);
    differ_names = names;
    return r;
  }
  int differ = 0;
  std::string differ_names;
};

// Compares whole lines: the newline put before the text lets its first line match, and those
// around the line keep "let A1 = 1" from matching "let A1 = 10".
bool has_line(const std::string &text, const std::string &line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST_F(WorkbookRead, XlsxCellsFormulasAndLayout) {
  WorkbookResult r = put(xlsx_book(), WORKBOOK_XLSX);
  std::string text = database_text();
  // The sheet counts rows from 0, so the file's A3 is A2 here and its hidden row 2 is "hide 1".
  // Columns keep their letters.
  const char *lines[] = {
      "let A0 = 0.1",  // the nearest double of the long text
      "leftstring B0 = \"plain\"",
      "label C0 = \"rich \"",  // centred; the phonetic run left out
      "leftstring D0 = \"inline\"",
      "let A1 = 1",
      "leftstring C1 = \"\\-\"",  // a fill: the repeat label
      "let A2 = A0*10",
      "let B2 = $A$0+A2",  // the first of the shared formula
      "let B3 = $A$0+A3",
      "let B4 = $A$0+A4",
      "leftstring C2 = B0#\"!\"",
      "let D2 = 0.2",  // an array formula keeps its value
      "format B 20 2 0",
      "format C 20 2 0",
      "hide D",
      "hide 1",
  };
  for (const char *line : lines)
    EXPECT_TRUE(has_line(text, line)) << line << "\n" << text;
  // Compared exactly, without a tolerance: the long decimal in the file must give the same double
  // as the literal 0.1.
  EXPECT_EQ(lookup_cell(0, 0)->value, 0.1);
  EXPECT_EQ(lookup_cell(1, 1)->error, EVAL_ERROR) << "the error cell";
  EXPECT_EQ(r.kept[WB_KEPT_ARRAY], 1);
  // The five are the file's A3, B3, C3, B4 and B5; the array formula in D3 is counted under kept
  // instead.
  EXPECT_EQ(r.formulas, 5);
  // B3 is A0 + A3 = 0.1 + 0 = 0.1 where the file says 1.2, and B4 is 0.1 where it says 2. B2
  // agrees: 0.1 + 1 = 1.1.
  EXPECT_EQ(differ, 2) << "B3 and B4 cached other values than A0 plus an empty cell";
  EXPECT_EQ(differ_names, "B3, B4");
}

TEST_F(WorkbookRead, XlsxSheetByNameAndMissingOnes) {
  put(xlsx_book(), WORKBOOK_XLSX, "Second");
  EXPECT_TRUE(has_line(database_text(), "let B1 = 7")) << database_text();
  WorkbookSheet book;
  std::string error, bytes = xlsx_book();
  EXPECT_FALSE(workbook_read(bytes.data(), bytes.size(), WORKBOOK_XLSX, "Third", &book, &error));
  // The message lists the sheets the book does have, in file order, so the whole text is compared.
  EXPECT_EQ(error, "no sheet \"Third\" (it has First, Second)");
}

TEST_F(WorkbookRead, OdsCellsFormulasAndLayout) {
  // Formula texts move up one row as in the .xlsx test: [.A2] becomes A1.
  WorkbookResult r = put(ods_book(), WORKBOOK_ODS);
  std::string text = database_text();
  const char *lines[] = {
      "rightstring B0 = \" two  blanks\"",  // right-aligned, blanks kept, the note left out
      "let C0 = 1",
      "let A1 = 5", "let B1 = 5", "let C1 = A1+B1",
      // the repeated row, its formula's text too: [.A2] is A2 wherever it stands
      "let A2 = 5", "let B2 = 5", "let C2 = A1+B1",
      "leftstring C3 = B0#\"x\"",
      "format A 14 2 0", "format B 14 2 0",
      "hide C",
      "hide 1", "hide 2",
  };
  for (const char *line : lines)
    EXPECT_TRUE(has_line(text, line)) << line << "\n" << text;
  EXPECT_EQ(lookup_cell(0, 0)->value, 0.30000000000000004);
  EXPECT_NE(lookup_cell(3, 1)->error, 0) << "1/0";
  // C1 and its repeated copy C2, then B3 and C3.
  EXPECT_EQ(r.formulas, 4);
  // Covers the error cell too: the failing 1/0 has to count as equal to the error the file cached
  // for it.
  EXPECT_EQ(differ, 0) << differ_names;
}

TEST_F(WorkbookRead, MergeAtTheCursorSkipsLockedCellsAndCountsTheOutside) {
  // The lock has to be set before the put. With the file's A1 placed at row 2, column 2, its B1
  // falls on row 2, column 3.
  lookup_cell(2, 3)->flags |= CELL_LOCKED;  // the file's B1 lands here
  WorkbookResult r = put(xlsx_book(), WORKBOOK_XLSX, "", 2, 2);
  std::string text = database_text();
  EXPECT_TRUE(has_line(text, "let C2 = 0.1")) << text;
  // This is the file's B3, $A$1+A3. The absolute reference moves along as well, since A1 itself
  // now stands at C2; left alone it would point outside the placed block.
  EXPECT_TRUE(has_line(text, "let D4 = $C$2+C4")) << "references move with the placing";
  EXPECT_EQ(r.locked, 1);
  // Empties the sheet so that the second put starts without the lock and the cells of the first.
  reset_sheet();
  r = put(xlsx_book(), WORKBOOK_XLSX, "", MAX_TABLE_ROWS - 2, 0);
  // Rows 1 and 2 of the file take the last two rows of the table. Beyond it fall four cells of row
  // 3, two of row 4 and one of row 5.
  EXPECT_EQ(r.outside, 7) << "the 7 cells of rows 3 to 5 of the file lie beyond the last row";
}

// A shared formula's cell inside the table whose reference would lie beyond it
// keeps its value: copying the formula would have moved the reference to the edge.
TEST_F(WorkbookRead, SharedFormulasReachingBeyondTheTableKeepTheirValues) {
  static const char sheet[] =
      "<worksheet><sheetData><row r=\"1\"><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A10</f><v>1</v></c></row>"
      "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>2</v></c></row>"
      "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>3</v></c></row></sheetData></worksheet>";
  // B1 lands at MAX_TABLE_ROWS - 11 and its A10, nine rows further down, at MAX_TABLE_ROWS - 2.
  // The copy in B2 reaches MAX_TABLE_ROWS - 1, the last row; the one in B3 would need
  // MAX_TABLE_ROWS, which does not exist, though B3 itself is well inside.
  int row = MAX_TABLE_ROWS - 11;
  WorkbookResult r = put(xlsx_book(sheet), WORKBOOK_XLSX, "", row, 0);
  EXPECT_EQ(r.formulas, 2);
  EXPECT_EQ(r.kept[WB_KEPT_OUTSIDE], 1);
  // No expression, just the cached 3 of the file.
  EXPECT_EQ(lookup_cell(row + 2, 1)->expr, nullptr);
  EXPECT_EQ(lookup_cell(row + 2, 1)->value, 3);
  EXPECT_EQ(lookup_cell(row + 1, 1)->expr->e.v.cell->row, MAX_TABLE_ROWS - 1);
}

TEST_F(WorkbookRead, NotAWorkbook) {
  // The first case fails on opening the archive and carries libzip's own words in the message; the
  // other three are proper archives that lack a part or a sheet.
  struct { const char *name; std::string bytes; int kind; const char *error; } cases[] = {
      {"no zip", "hello", WORKBOOK_XLSX, "not a workbook (Not a zip archive)"},
      {"no workbook part", zip_of({{"a.txt", "x"}}), WORKBOOK_XLSX, "no sheet in it"},
      {"no content", zip_of({{"mimetype", "x"}}), WORKBOOK_ODS, "its content.xml is missing"},
      {"no table", zip_of({{"content.xml", "<office:document-content/>"}}), WORKBOOK_ODS, "no sheet in it"},
  };
  for (const auto &c : cases) {
    WorkbookSheet book;
    std::string error;
    EXPECT_FALSE(workbook_read(c.bytes.data(), c.bytes.size(), c.kind, "", &book, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

}  // namespace

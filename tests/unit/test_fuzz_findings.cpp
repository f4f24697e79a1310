// Faults the fuzz targets found, one case each, named for the fault. Their
// reproducers are kept in the fuzz corpora too.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <zip.h>
#include "database_text.h"
#include "fake_ui.h"
#include "files/files.h"
#include "files/workbook.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

namespace {

struct FuzzFindings : ::testing::Test {
  void SetUp() override { reset_sheet(); }
  void TearDown() override { EXPECT_EQ(check_table_invariants(), ""); }
};

int run_line(const std::string &text) {
  snprintf(line_buf, LINE_BUF_SIZE, "%s", text.c_str());
  line_pos = 0;
  return parse_line();
}

void put_value(int row, int col, double v) {
  Cell *c = lookup_cell(row, col);
  c->value = v;
  c->flags |= CELL_VALID;
}

const char *label_of(int row, int col) {
  const Cell *c = cell_peek(row, col);
  return c && c->label ? c->label : "(none)";
}

// A label or picture whose text ends in a backslash (read from an unclosed literal)
// was saved with a closing quote that the backslash escapes, so every reload added
// a quote; a label holding a bare double quote was saved as a line that ended the
// literal early.
TEST_F(FuzzFindings, QuotedTextsSurviveSaveAndReload) {
  struct {
    const char *name, *line, *label, *format;
  } cases[] = {
      {"label ending in a backslash", "rightstring B1 = \"\\", "\\", nullptr},
      {"label with an escaped quote", "label B1 = \"a\\\"b\"", "a\\\"b", nullptr},
      {"picture ending in a backslash", "fmt B1 \"0\\", "(none)", "0\\"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    reset_sheet();
    ASSERT_EQ(0, run_line(c.line));
    ASSERT_EQ(0, run_line(c.line));  // also as the second line of a cell
    std::string first = database_text();
    reload(first);
    EXPECT_STREQ(c.label, label_of(1, 1));
    if (c.format) {
      EXPECT_STREQ(c.format, cell_format(cell_peek(1, 1)));
    }
    EXPECT_EQ(first, database_text());
    EXPECT_TRUE(fake_ui.messages.empty() && fake_ui.notes.empty());
  }
}

// A bare double quote is written twice inside the literal; it used to come back
// with a backslash before it, so the first reload changed the label.
TEST_F(FuzzFindings, LabelWithABareQuoteComesBackUnchanged) {
  struct {
    const char *name, *label, *line;
  } cases[] = {
      {"quotes inside", "say \"hi\"", "leftstring B1 = \"say \"\"hi\"\"\"\n"},
      {"only a quote", "\"", "leftstring B1 = \"\"\"\"\n"},
      {"escaped quote then a bare one", "a\\\"\"b", "leftstring B1 = \"a\\\"\"\"b\"\n"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    reset_sheet();
    set_label(lookup_cell(1, 1), c.label, -1);
    std::string first = database_text();
    EXPECT_NE(std::string::npos, first.find(c.line)) << first;
    reload(first);
    EXPECT_STREQ(c.label, label_of(1, 1));
    EXPECT_EQ(first, database_text());
  }
}

// A value read back by the number scanner's repeated multiplications once moved
// in its last digit after a reload; the load round-trip check of the fuzz target
// allows exactly that much (a value no text reads back exactly, as the largest
// double, still comes back that near).
TEST_F(FuzzFindings, SavedNumbersReadBackWithinTheLastDigit) {
  const double values[] = {9.92093253968254e+39, 1.0 / 3, -123.456, 1e300, 2.2250738585072014e-308,
                           DBL_MAX, -DBL_MAX};
  for (double v : values) {
    SCOPED_TRACE(v);
    reset_sheet();
    put_value(0, 0, v);
    reload(database_text());
    double back = lookup_cell(0, 0)->value;
    EXPECT_LE(std::fabs(back - v), 1e-13 * std::fabs(v));
  }
}

// With 15 digits the largest double prints as 1.79769313486232e+308, beyond it,
// and came back from a reload as infinity. No text reads back as it exactly: it
// gets the one that reads back nearest.
TEST_F(FuzzFindings, LargestNumbersAreNotSavedAsInfinity) {
  struct { double value; const char *line; } cases[] = {
      {DBL_MAX, "let A0 = 1.797693134862316e308\n"},
      {-DBL_MAX, "let A0 = -1.797693134862316e308\n"},
      {HUGE_VAL, "let A0 = 1e999\n"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.line);
    reset_sheet();
    put_value(0, 0, c.value);
    std::string text = database_text();
    EXPECT_NE(std::string::npos, text.find(c.line)) << text;
    reload(text);
    EXPECT_EQ(std::isinf(c.value), std::isinf(lookup_cell(0, 0)->value));
  }
}

}  // namespace

// A workbook of a few bytes whose zip directory states a part of gigabytes: the
// reading library made room for the stated size at once (gigabytes of memory,
// seconds of clearing it). Such a part is refused before it starts.
TEST_F(FuzzFindings, WorkbookPartsLargerThanTheLimitAreRefused) {
  char path[] = "/tmp/plexa-bomb-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  int error = 0;
  zip_t *zip = zip_open(path, ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  std::string zeros(size_t(3) << 20, '\0');
  zip_source_t *src = zip_source_buffer(zip, zeros.data(), zeros.size(), 0);
  ASSERT_GE(zip_file_add(zip, "content.xml", src, 0), 0);
  ASSERT_EQ(zip_close(zip), 0);
  FILE *in = fopen(path, "rb");
  std::string bytes(size_t(1) << 20, '\0');
  bytes.resize(fread(bytes.data(), 1, bytes.size(), in));
  fclose(in);
  unlink(path);
  size_t saved = workbook_max_part;
  workbook_max_part = size_t(2) << 20;
  WorkbookSheet sheet;
  std::string why;
  EXPECT_FALSE(workbook_read(bytes.data(), bytes.size(), WORKBOOK_ODS, "", &sheet, &why));
  EXPECT_EQ(why, "its part content.xml is larger than 2 MB unpacked");
  workbook_max_part = saved;
}

// A workbook part that ends inside its XML declaration: the XML parser of the
// workbook library read the byte after the part's end. Parts are read with
// quotes and '<' after them, which end its scans (the sanitizer build of this
// test sees any read beyond).
TEST_F(FuzzFindings, WorkbookPartCutShortInItsDeclarationIsReadWithinBounds) {
  static const char workbook[] = "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>";
  static const char rels[] = "<Relationships><Relationship Id=\"rId1\" Target=\"s.xml\"/></Relationships>";
  static const char sheet[] = "<worksheet><sheetData/></worksheet>";
  // a styles part cut short in its declaration; a sheet cut short inside an
  // element, blanks and NULs at its end (the parser skipped them on past the end)
  static const char cut_declaration[] = "<?xml version=\"1.0\" encoding";
  static const char cut_element[] = "<worksheet><sheetData><row r=\"1\"   \0\0";
  struct { const char *styles, *sheet; size_t sheet_size; } cases[] = {
      {cut_declaration, sheet, sizeof sheet - 1},
      {"<styleSheet/>", cut_element, sizeof cut_element - 1},
  };
  for (const auto &c : cases) {
    char path[] = "/tmp/plexa-cut-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    int error = 0;
    zip_t *zip = zip_open(path, ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    const char *names[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/s.xml"};
    const char *texts[] = {workbook, rels, c.styles, c.sheet};
    const size_t sizes[] = {strlen(workbook), strlen(rels), strlen(c.styles), c.sheet_size};
    for (int i = 0; i < 4; i++)
      ASSERT_GE(zip_file_add(zip, names[i], zip_source_buffer(zip, texts[i], sizes[i], 0), 0), 0);
    ASSERT_EQ(zip_close(zip), 0);
    FILE *in = fopen(path, "rb");
    std::string bytes(4096, '\0');
    bytes.resize(fread(bytes.data(), 1, bytes.size(), in));
    fclose(in);
    unlink(path);
    WorkbookSheet book;
    std::string why;
    EXPECT_FALSE(workbook_read(bytes.data(), bytes.size(), WORKBOOK_XLSX, "", &book, &why));
    EXPECT_NE(why, "");
  }
}

// A part whose local header states gigabytes while the zip directory states a few
// bytes: the workbook library's zip reader believed the local header and made
// room for gigabytes. libzip unpacks the parts, as the directory states them.
TEST_F(FuzzFindings, WorkbookPartsAreUnpackedAsTheDirectoryStatesThem) {
  char path[] = "/tmp/plexa-header-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  int error = 0;
  zip_t *zip = zip_open(path, ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  static const char content[] = "<office:document-content/>";
  ASSERT_GE(zip_file_add(zip, "content.xml", zip_source_buffer(zip, content, strlen(content), 0), 0), 0);
  ASSERT_EQ(zip_close(zip), 0);
  FILE *in = fopen(path, "rb");
  std::string bytes(4096, '\0');
  bytes.resize(fread(bytes.data(), 1, bytes.size(), in));
  fclose(in);
  unlink(path);
  ASSERT_EQ(bytes.substr(0, 4), "PK\x03\x04");
  for (int i = 18; i < 26; i++)  // the local header's two sizes: 4 GB less a little
    bytes[size_t(i)] = i % 4 == 0 ? '\xf0' : '\xff';
  WorkbookSheet book;
  std::string why;
  EXPECT_FALSE(workbook_read(bytes.data(), bytes.size(), WORKBOOK_ODS, "", &book, &why));
  EXPECT_NE(why, "");
}

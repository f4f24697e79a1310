// Writing a range as an OpenDocument spreadsheet (.ods): the content.xml of one
// table, built here as text, and the zip archive around it through libzip (the
// mimetype stored first and uncompressed, as the format asks, and the
// manifest). Numbers are written in their shortest exact text; labels with
// their alignment; formulas in the of: grammar with their values. Called by
// workbook_write (workbook_xlsx_write.cpp); start at ods_make.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <zip.h>
#include "files/workbook.h"
#include "files/workbook_formula.h"
#include "files/workbook_write.h"
#include "frontend.h"
#include "sheet/sheet.h"

// Turns the cells of the global table that lie in the given range into one XML string held in
// memory, then hands that string and two constant texts to libzip. ods_make drives it: ods_content
// puts the column styles, column elements and rows in that order, ods_row walks the columns, and
// ods_cell picks the form of one cell. The kept counter is passed down the whole chain and only
// ever incremented, so the caller must set it first. The content string has to outlive the
// archive, because libzip reads it only when the archive is closed.
static const char ODS_MIMETYPE[] = "application/vnd.oasis.opendocument.spreadsheet";

static const char ODS_MANIFEST[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>\n";

// Stops inside the open automatic-styles element, so that ods_content can append the column styles
// before closing it. The four style names here must match what ods_label_style returns.
static const char ODS_CONTENT_START[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\">\n"
    "<office:automatic-styles>\n"
    "<style:style style:name=\"left\" style:family=\"table-cell\"><style:table-cell-properties "
    "style:text-align-source=\"fix\"/><style:paragraph-properties fo:text-align=\"start\"/></style:style>\n"
    "<style:style style:name=\"centre\" style:family=\"table-cell\"><style:table-cell-properties "
    "style:text-align-source=\"fix\"/><style:paragraph-properties fo:text-align=\"center\"/></style:style>\n"
    "<style:style style:name=\"right\" style:family=\"table-cell\"><style:table-cell-properties "
    "style:text-align-source=\"fix\"/><style:paragraph-properties fo:text-align=\"end\"/></style:style>\n"
    "<style:style style:name=\"fill\" style:family=\"table-cell\"><style:table-cell-properties "
    "style:repeat-content=\"true\"/></style:style>\n";

// --- text ---

// XML text; control characters (not allowed in XML 1.0) are dropped.
static void xml_text(std::string *out, const char *s, bool paragraph) {
  // Readers collapse plain blanks, so "a  b" becomes a, one blank, <text:s/>, b. Starting as true
  // makes a leading blank an element too.
  bool after_blank = true;  // a paragraph's leading blank and runs of blanks need <text:s/>
  for (; *s; s++) {
    // Unsigned, so that UTF-8 bytes from 0x80 up pass the c >= 0x20 test below instead of counting
    // as negative.
    unsigned char c = static_cast<unsigned char>(*s);
    if (paragraph && c == ' ') {
      *out += after_blank ? "<text:s/>" : " ";
      after_blank = true;
      continue;
    }
    after_blank = false;
    switch (c) {
    case '&': *out += "&amp;"; break;
    case '<': *out += "&lt;"; break;
    // Needed because the same routine fills attribute values, which are delimited by double
    // quotes.
    case '>': *out += "&gt;"; break;
    case '"': *out += "&quot;"; break;
    case '\t':
      *out += paragraph ? "<text:tab/>" : "&#9;";
      break;
    default:
      if (c >= 0x20)
        *out += char(c);
    }
  }
}

// Appends the fewest digits that read back as the same double, whatever the locale: 0.1 gives
// "0.1". Infinities and NaN are written as 0.
static void ods_number(std::string *out, double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::isfinite(v) ? v : 0.0);
  out->append(buf, ec == std::errc() ? end : buf);
}

// --- the cells ---

static const char *ods_label_style(const Cell *cell) {
  // A backslash followed by at least one character marks a repeated label, and this wins over the
  // alignment flags. A lone backslash is ordinary text.
  if (cell->label[0] == '\\' && cell->label[1])
    return "fill";
  if (cell->flags & CELL_LEFT)
    return "left";
  if (cell->flags & CELL_CENTRE)
    return "centre";
  // Right is the fallback when neither flag is set.
  return "right";
}

static void ods_paragraph(std::string *out, const char *text) {
  *out += "<text:p>";
  xml_text(out, text, true);
  *out += "</text:p>";
}

// Writes one cell by trying its forms in order: error, number, nothing cached, label. Each of the
// first three closes the element itself and returns, so the order of the tests decides which form
// a cell with several flags gets.
static void ods_cell(std::string *out, const Cell *cell, const WorkbookWriteState &s, int *kept) {
  std::string f;
  bool formula = cell->expr && workbook_formula_out(cell->expr, true, WorkbookRange{s.row0, s.col0, s.row1, s.col1}, &f);
  // The formula has no workbook form, so the cell goes on as a plain value or label and is only
  // counted.
  if (cell->expr && !formula)
    ++*kept;
  // Drops the repeat mark, so "\-" is written as "-" with the fill style. The test must stay the
  // same as the one in ods_label_style.
  const char *label = cell->label ? (cell->label[0] == '\\' && cell->label[1] ? cell->label + 1 : cell->label) : nullptr;
  *out += "<table:table-cell";
  if (formula) {
    *out += " table:formula=\"";
    xml_text(out, f.c_str(), false);
    *out += '"';
  } else if ((cell->flags & CELL_VALID) && cell->error) {
    *out += " table:formula=\"of:=1/0\" office:value-type=\"string\" office:string-value=\"#DIV/0!\"/>";
    return;
  }
  if (formula && (cell->flags & CELL_VALID) && cell->error) {  // no error value: its name, as Gnumeric writes it
    *out += " office:value-type=\"string\" office:string-value=\"#VALUE!\"/>";
    return;
  }
  // A string expression is left out here, since its result is the label written further down.
  if ((cell->flags & CELL_VALID) && !(cell->flags & CELL_STREXPR)) {
    *out += " office:value-type=\"float\" office:value=\"";
    ods_number(out, cell->error ? 0 : cell->value);
    *out += "\"/>";
    return;
  }
  // Reached with a formula that has no result to store, or with an expression that could not be
  // written; the element still holds the cell's column position.
  if (!label) {
    *out += "/>";
    return;
  }
  *out += " table:style-name=\"";
  *out += ods_label_style(cell);
  *out += "\" office:value-type=\"string\"";
  // A formula's text result goes in the attribute as well as in the paragraph; in the attribute
  // blanks stay plain and a tab becomes &#9;.
  if (formula) {
    *out += " office:string-value=\"";
    xml_text(out, label, false);
    *out += '"';
  }
  *out += '>';
  ods_paragraph(out, label);
  *out += "</table:table-cell>";
}

// Collapses a run of n empty cells into one element with a repeat count; zero writes nothing.
static void ods_empty_cells(std::string *out, int n) {
  if (n == 1)
    *out += "<table:table-cell/>";
  else if (n > 1)
    *out += "<table:table-cell table:number-columns-repeated=\"" + std::to_string(n) + "\"/>";
}

static void ods_row(std::string *out, int r, const WorkbookWriteState &s, int *kept) {
  *out += table.row_is_hidden[r] ? "<table:table-row table:visibility=\"collapse\">" : "<table:table-row>";
  int empty = 0;
  for (int c = s.col0; c <= s.col1; c++) {
    const Cell *cell = cell_peek(r, c);
    // A cell that exists but has no value, label or expression counts as empty too.
    if (!cell || (!(cell->flags & CELL_VALID) && !cell->label && !cell->expr)) {
      empty++;
      continue;
    }
    // The pending run must go out before the cell, or the cell would land too far left.
    ods_empty_cells(out, empty);
    empty = 0;
    ods_cell(out, cell, s, kept);
  }
  // Holds only when no cell was written, as each one resets the count. With columns 2 to 5 and a
  // single cell in column 3, the two trailing empties are simply dropped (2 is not 4).
  if (empty == s.col1 - s.col0 + 1)
    ods_empty_cells(out, empty);  // a row needs a cell
  *out += "</table:table-row>\n";
}

// One column style per column: its width in inches (a character is 7 pixels at
// 96 per inch, as the reader takes it).
static void ods_columns(std::string *styles, std::string *columns, const WorkbookWriteState &s) {
  for (int c = s.col0; c <= s.col1; c++) {
    // Numbered from the range's first column; the style and the column element share the name,
    // which links them.
    std::string name = "co" + std::to_string(c - s.col0);
    char width[32];
    // For example, 10 characters give 10 * 7 / 96 = 0.7292in.
    snprintf(width, sizeof width, "%.4fin", table.col_width[c] * 7.0 / 96.0);
    *styles += "<style:style style:name=\"" + name + "\" style:family=\"table-column\"><style:table-column-properties "
               "style:column-width=\"" + width + "\"/></style:style>\n";
    *columns += "<table:table-column table:style-name=\"" + name + "\"";
    *columns += table.col_is_hidden[c] ? " table:visibility=\"collapse\"/>\n" : "/>\n";
  }
}

static std::string ods_content(const WorkbookWriteState &s, int *kept) {
  std::string styles, columns, out = ODS_CONTENT_START;
  // Styles and column elements are gathered in one pass but kept apart, because they belong in
  // different places in the document.
  ods_columns(&styles, &columns, s);
  out += styles;
  out += "</office:automatic-styles>\n<office:body>\n<office:spreadsheet>\n<table:table table:name=\"Sheet1\">\n";
  out += columns;
  for (int r = s.row0; r <= s.row1; r++)
    ods_row(&out, r, s, kept);
  out += "</table:table>\n</office:spreadsheet>\n</office:body>\n</office:document-content>\n";
  return out;
}

// --- the archive ---

static bool zip_add_text(zip_t *zip, const char *name, const char *data, size_t size, bool stored) {
  // The final 0 means libzip neither copies nor frees the data, so the caller must keep it alive
  // until zip_close.
  zip_source_t *src = zip_source_buffer(zip, data, size, 0);
  if (!src)
    return false;
  zip_int64_t i = zip_file_add(zip, name, src, ZIP_FL_ENC_UTF_8);
  if (i < 0) {
    // The archive takes over the source only when the add succeeds; after a failure it is still
    // ours to free.
    zip_source_free(src);
    return false;
  }
  // the mimetype stored; the rest with the fastest deflate (most of the time of a
  // big sheet's save goes to compressing it)
  return zip_set_file_compression(zip, zip_uint64_t(i), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : 1) == 0;
}

bool ods_make(const WorkbookTemp &t, const WorkbookWriteState &s, int *kept) {
  std::string content = ods_content(s, kept);
  int error = 0;
  // Truncating discards whatever the file held, so the entries are exactly those added below.
  zip_t *zip = zip_open(t.file, ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) {
    // With no archive to ask, the message has to be built from the bare error code, and used
    // before zip_error_fini releases it.
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    show_error("Can't make the workbook: %s", zip_error_strerror(&e));
    zip_error_fini(&e);
    return false;
  }
  // Entries are stored in the order they are added, so the mimetype has to come first; the first
  // failure skips the rest.
  bool ok = zip_add_text(zip, "mimetype", ODS_MIMETYPE, strlen(ODS_MIMETYPE), true) &&
            zip_add_text(zip, "META-INF/manifest.xml", ODS_MANIFEST, strlen(ODS_MANIFEST), false) &&
            zip_add_text(zip, "content.xml", content.data(), content.size(), false);
  if (!ok) {
    show_error("Can't make the workbook: %s", zip_strerror(zip));
    zip_discard(zip);
    return false;
  }
  // The compressing and writing happen here, so a full disk shows up at this point. A failed close
  // leaves the archive open, hence the discard.
  if (zip_close(zip) != 0) {
    show_error("Can't make the workbook: %s", zip_strerror(zip));
    zip_discard(zip);
    return false;
  }
  return true;
}

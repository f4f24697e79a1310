// One sheet of an .ods workbook, read from content.xml (unpacked by libzip)
// with liborcus's XML parser: each cell's type, value (std::from_chars), boolean,
// text (text:p, with its text:s blanks), formula and alignment, repeated as the
// file says; the columns' widths and the hidden rows and columns. Start at
// ods_read_cells.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <orcus/sax_parser.hpp>
#include <stdexcept>
#include "files/workbook_cells.h"
#include "sheet/sheet.h"

// Rows and columns repeat at most to these (the table's own limits lie below).
enum { ODS_MAX_ROWS = 1 << 20, ODS_MAX_COLS = 1 << 14 };

// What an automatic style says that we use.
struct OdsStyle {
  double width = 0;  // table-column: characters
  int align = WB_ALIGN_NONE;
};

struct OdsReader {
  const std::string *wanted;
  std::vector<std::string> names;  // of the tables
  WorkbookSheet *out = nullptr;
  std::map<std::string, OdsStyle> styles;
  std::string style;  // the style being read
  int tables = 0;     // tables begun
  bool in_table = false, found = false;
  long row = 0, col = 0, column = 0;  // next row, next cell, next column of the table
  long row_repeat = 1, cell_repeat = 1;
  std::vector<WorkbookCell> row_cells;  // of the row being read
  WorkbookCell cell;                    // being read
  bool in_cell = false, has_value = false;
  int in_note = 0;  // inside an office:annotation, whose text is not the cell's
  int paragraphs = 0, in_paragraph = 0;
  std::string text;
  // attributes of the element being opened: prefix, local name (both in the
  // parsed text) and value (copied: it may be decoded into a passing buffer)
  struct Attribute {
    std::string_view ns, name;
    std::string value;
  };
  std::vector<Attribute> attrs;
  size_t attr_count = 0;

  void doctype(const orcus::sax::doctype_declaration &) {}
  void start_declaration(std::string_view) {}
  void end_declaration(std::string_view) {}
  void attribute(const orcus::sax::parser_attribute &a) {
    if (attr_count == attrs.size())
      attrs.emplace_back();
    Attribute &at = attrs[attr_count++];
    at.ns = a.ns;
    at.name = a.name;
    at.value.assign(a.value.data(), a.value.size());
  }
  void start_element(const orcus::sax::parser_element &e);
  void end_element(const orcus::sax::parser_element &e);
  void characters(std::string_view s, bool) {
    if (in_paragraph)
      text += s;
  }
  // The value of the attribute "ns:name", or null.
  const std::string *attr(std::string_view qualified) const {
    size_t colon = qualified.find(':');
    std::string_view ns = qualified.substr(0, colon), name = qualified.substr(colon + 1);
    for (size_t i = 0; i < attr_count; i++)
      if (attrs[i].name == name && attrs[i].ns == ns)
        return &attrs[i].value;
    return nullptr;
  }
};

// --- attributes ---

static long count_of(const std::string *s, long limit) {
  if (!s)
    return 1;
  long v = 0;
  auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), v);
  return ec == std::errc() && v >= 1 ? std::min(v, limit) : 1;
}

// "2.258cm", "1.0201in", "52.5pt", "25mm" in characters of 7 pixels at 96 per inch.
static double length_in_chars(const std::string &s) {
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || !std::isfinite(v) || v <= 0)
    return 0;
  std::string unit(p, s.data() + s.size());
  double inches = unit == "in" ? v : unit == "cm" ? v / 2.54 : unit == "mm" ? v / 25.4 : unit == "pt" ? v / 72
                : unit == "pc" ? v / 6 : unit == "px" ? v / 96 : 0;
  return inches * 96 / 7;
}

static int align_of(const std::string &s) {
  if (s == "start" || s == "left")
    return WB_ALIGN_LEFT;
  if (s == "center")
    return WB_ALIGN_CENTRE;
  if (s == "end" || s == "right")
    return WB_ALIGN_RIGHT;
  return WB_ALIGN_NONE;
}

// --- the table's parts ---

static void style_element(OdsReader *r, const std::string &name) {
  if (name == "style") {
    const std::string *n = r->attr("style:name");
    r->style = n ? *n : "";
    return;
  }
  OdsStyle &s = r->styles[r->style];
  if (name == "table-column-properties") {
    if (const std::string *w = r->attr("style:column-width"))
      s.width = length_in_chars(*w);
  } else if (name == "paragraph-properties") {
    if (const std::string *a = r->attr("fo:text-align"))
      s.align = align_of(*a);
  } else if (name == "table-cell-properties") {
    const std::string *fill = r->attr("style:repeat-content");
    if (fill && *fill == "true")
      s.align = WB_ALIGN_FILL;
  }
}

static void column_element(OdsReader *r) {
  long n = count_of(r->attr("table:number-columns-repeated"), ODS_MAX_COLS);
  const std::string *style = r->attr("table:style-name");
  const std::string *visibility = r->attr("table:visibility");
  auto it = style ? r->styles.find(*style) : r->styles.end();
  double width = it != r->styles.end() ? it->second.width : 0;
  bool hidden = visibility && *visibility != "visible";
  WorkbookSheet *out = r->out;
  for (long i = 0; i < n && r->column < ODS_MAX_COLS; i++, r->column++) {
    if (out->col_width.size() <= size_t(r->column)) {
      out->col_width.resize(size_t(r->column) + 1);
      out->col_hidden.resize(size_t(r->column) + 1);
    }
    out->col_width[size_t(r->column)] = width;
    out->col_hidden[size_t(r->column)] = hidden;
  }
}

static void row_element(OdsReader *r) {
  r->row_repeat = count_of(r->attr("table:number-rows-repeated"), ODS_MAX_ROWS);
  r->col = 0;
  r->row_cells.clear();
  const std::string *visibility = r->attr("table:visibility");
  if (visibility && *visibility != "visible" && r->row < ODS_MAX_ROWS) {
    long last = std::min(r->row + r->row_repeat, long(ODS_MAX_ROWS));
    if (r->out->row_hidden.size() < size_t(last))
      r->out->row_hidden.resize(size_t(last));
    for (long i = r->row; i < last; i++)
      r->out->row_hidden[size_t(i)] = 1;
  }
}

static bool number_of(const std::string *s, double *v) {
  if (!s)
    return false;
  auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), *v);
  return ec == std::errc() && p == s->data() + s->size() && std::isfinite(*v);
}

// A cell's type and value from its attributes; its text comes with the text:p.
static void cell_element(OdsReader *r) {
  r->cell_repeat = count_of(r->attr("table:number-columns-repeated"), ODS_MAX_COLS);
  r->cell = WorkbookCell{};
  r->cell.kind = WB_EMPTY;
  r->in_cell = true;
  r->has_value = false;
  r->paragraphs = 0;
  r->text.clear();
  const std::string *type = r->attr("office:value-type");
  const std::string *calc = r->attr("calcext:value-type");
  const std::string *style = r->attr("table:style-name");
  auto it = style ? r->styles.find(*style) : r->styles.end();
  r->cell.format = it != r->styles.end() ? it->second.align : WB_ALIGN_NONE;
  if (const std::string *f = r->attr("table:formula"))
    r->cell.formula = *f;
  r->cell.array = r->attr("table:number-matrix-columns-spanned") != nullptr;
  if (calc && *calc == "error") {
    r->cell.kind = WB_ERROR;
  } else if (type && *type == "boolean") {
    const std::string *b = r->attr("office:boolean-value");
    r->cell.kind = WB_BOOL;
    r->cell.number = b && *b == "true";
  } else if (type && (*type == "float" || *type == "percentage" || *type == "currency")) {
    if (number_of(r->attr("office:value"), &r->cell.number))
      r->cell.kind = WB_NUMBER;
  } else if (type && *type == "string") {
    r->cell.kind = WB_STRING;
    if (const std::string *s = r->attr("office:string-value")) {
      r->cell.text = *s;
      r->has_value = true;
    }
  } else if (type) {
    r->cell.kind = WB_STRING;  // a date or a time: the text it shows
  }
}

// The cell read, for each column it repeats over.
static void cell_end(OdsReader *r) {
  r->in_cell = false;
  if ((r->cell.kind == WB_STRING || r->cell.kind == WB_ERROR) && !r->has_value)
    r->cell.text = r->text;
  for (long i = 0; i < r->cell_repeat && r->col < ODS_MAX_COLS; i++, r->col++) {
    if (r->cell.kind == WB_EMPTY && r->cell.formula.empty())
      continue;
    if (r->col >= MAX_TABLE_COLS) {
      r->out->beyond += r->cell_repeat - i;  // for each row the row repeats: no matter
      r->col += r->cell_repeat - i;
      break;
    }
    r->cell.col = int(r->col);
    r->row_cells.push_back(r->cell);
  }
}

// The row read, for each row it repeats over; repeats beyond the table are
// counted, not kept.
static void row_end(OdsReader *r) {
  for (long i = 0; i < r->row_repeat && r->row < ODS_MAX_ROWS; i++, r->row++) {
    if (r->row >= MAX_TABLE_ROWS) {
      r->out->beyond += long(r->row_cells.size()) * (r->row_repeat - i);
      r->row += r->row_repeat - i;
      break;
    }
    std::vector<WorkbookCell> &cells = r->out->cells;
    if (long(cells.size() + r->row_cells.size()) > workbook_max_cells)
      throw std::length_error("more than " + std::to_string(workbook_max_cells) + " cells");
    for (const WorkbookCell &c : r->row_cells) {
      cells.push_back(c);
      cells.back().row = int(r->row);
    }
  }
  r->row_cells.clear();
}

void OdsReader::start_element(const orcus::sax::parser_element &e) {
  std::string name(e.name);
  if (e.ns == "style") {
    style_element(this, name);
  } else if (e.ns == "table" && name == "table") {
    const std::string *n = attr("table:name");
    names.push_back(n ? *n : "");
    tables++;
    in_table = !found && (wanted->empty() ? tables == 1 : n && *n == *wanted);
    if (in_table)
      out->name = names.back();
    found = found || in_table;
  } else if (in_table && e.ns == "table") {
    if (name == "table-column")
      column_element(this);
    else if (name == "table-row")
      row_element(this);
    else if (name == "table-cell" || name == "covered-table-cell")
      cell_element(this);
  } else if (e.ns == "office" && e.name == "annotation") {
    in_note++;
  } else if (in_cell && !in_note && e.ns == "text") {
    if (name == "p") {
      if (paragraphs++)
        text += ' ';  // a cell's text is one line
      in_paragraph++;
    } else if (name == "s" && in_paragraph) {
      text.append(size_t(count_of(attr("text:c"), 1024)), ' ');
    } else if (name == "tab" && in_paragraph) {
      text += '\t';
    } else if (name == "line-break" && in_paragraph) {
      text += ' ';
    }
  }
  attr_count = 0;  // the strings stay, to be assigned again
}

void OdsReader::end_element(const orcus::sax::parser_element &e) {
  if (e.ns == "table" && e.name == "table") {
    in_table = false;
  } else if (in_table && e.ns == "table") {
    if (e.name == "table-row")
      row_end(this);
    else if ((e.name == "table-cell" || e.name == "covered-table-cell") && in_cell)
      cell_end(this);
  } else if (e.ns == "office" && e.name == "annotation" && in_note) {
    in_note--;
  } else if (e.ns == "text" && e.name == "p" && in_paragraph && !in_note) {
    in_paragraph--;
  }
}

bool ods_read_cells(zip_t *zip, const std::string &sheet, WorkbookSheet *out, std::string *error) {
  std::vector<unsigned char> xml;
  if (!workbook_part(zip, "content.xml", &xml)) {
    *error = "its content.xml is missing";
    return false;
  }
  // room for a cell every 40 bytes of XML, reserved and not touched (repeats may
  // need more, and then the list grows)
  out->cells.reserve(std::min(xml.size() / 40, size_t(workbook_max_cells)));
  OdsReader reader;
  reader.wanted = &sheet;
  reader.out = out;
  orcus::sax_parser<OdsReader> parser(reinterpret_cast<const char *>(xml.data()), xml.size() - WB_XML_PAD, reader);
  parser.parse();
  if (!reader.found) {
    *error = workbook_no_sheet(sheet, reader.names);
    return false;
  }
  return true;
}

// The values of one .xlsx sheet, read from the sheet's XML with liborcus's zip
// archive and XML parser: each <c> element's type (t), value (<v>) or inline
// string (<is>). Numbers are read with std::from_chars, to the nearest double
// as the writing program meant; inline strings (Gnumeric writes every text so)
// are taken whole. Start at xlsx_read_cells.
#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <orcus/sax_parser.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>
#include <stdexcept>
#include "files/workbook_cells.h"

// --- the workbook's parts ---

static bool part_text(const orcus::zip_archive &zip, const std::string &name, std::vector<unsigned char> *buf) {
  buf->clear();
  return zip.read_file_entry(name, *buf);
}

// Collects the attributes of every element named so (local names).
struct AttributeCollector {
  const char *element;
  std::vector<std::vector<std::pair<std::string, std::string>>> found;
  std::vector<std::pair<std::string, std::string>> pending;
  void doctype(const orcus::sax::doctype_declaration &) {}
  void start_declaration(std::string_view) {}
  void end_declaration(std::string_view) {}
  void start_element(const orcus::sax::parser_element &e) {
    if (e.name == element)
      found.push_back(pending);
    pending.clear();
  }
  void end_element(const orcus::sax::parser_element &) {}
  void characters(std::string_view, bool) {}
  void attribute(const orcus::sax::parser_attribute &a) { pending.emplace_back(std::string(a.name), std::string(a.value)); }
};

static std::vector<std::vector<std::pair<std::string, std::string>>> elements_of(
    const std::vector<unsigned char> &xml, const char *element) {
  AttributeCollector c{element, {}, {}};
  orcus::sax_parser<AttributeCollector> parser(reinterpret_cast<const char *>(xml.data()), xml.size(), c);
  parser.parse();
  return c.found;
}

static std::string attribute_of(const std::vector<std::pair<std::string, std::string>> &attrs, const char *name) {
  for (const auto &[n, v] : attrs)
    if (n == name)
      return v;
  return "";
}

// The zip entry of the sheet: workbook.xml names its relationship, the
// workbook's relationships its part.
static std::string sheet_part(const orcus::zip_archive &zip, const std::string &sheet) {
  std::vector<unsigned char> xml;
  if (!part_text(zip, "xl/workbook.xml", &xml))
    return "";
  std::string id;
  for (const auto &attrs : elements_of(xml, "sheet"))
    if (attribute_of(attrs, "name") == sheet) {
      id = attribute_of(attrs, "id");
      break;
    }
  if (id.empty() || !part_text(zip, "xl/_rels/workbook.xml.rels", &xml))
    return "";
  for (const auto &attrs : elements_of(xml, "Relationship"))
    if (attribute_of(attrs, "Id") == id) {
      std::string target = attribute_of(attrs, "Target");
      return target[0] == '/' ? target.substr(1) : "xl/" + target;
    }
  return "";
}

// --- the sheet's cells ---

struct CellReader {
  const std::vector<std::string> *strings = nullptr;
  std::vector<WorkbookCell> *values = nullptr;
  WorkbookSheet *out = nullptr;
  long row = -1, col = -1;  // of the cell being read, from 0
  std::string type, value, inline_text;
  std::string ref, t, min, max, width, hidden;  // attributes of the element being opened
  bool in_value = false, in_inline = false, in_inline_t = false, in_cell = false;

  void doctype(const orcus::sax::doctype_declaration &) {}
  void start_declaration(std::string_view) {}
  void end_declaration(std::string_view) {}
  void attribute(const orcus::sax::parser_attribute &a) {
    if (a.name == "r")
      ref = a.value;
    else if (a.name == "t")
      t = a.value;
    else if (a.name == "min")
      min = a.value;
    else if (a.name == "max")
      max = a.value;
    else if (a.name == "width")
      width = a.value;
    else if (a.name == "hidden")
      hidden = a.value;
  }
  void start_element(const orcus::sax::parser_element &e);
  void end_element(const orcus::sax::parser_element &e);
  void characters(std::string_view s, bool) {
    if (in_value)
      value += s;
    else if (in_inline_t)
      inline_text += s;
  }
};

// Column and row of a reference such as "BC12"; false when it is none.
static bool cell_position(const std::string &ref, long *row, long *col) {
  long c = 0, r = 0;
  size_t i = 0;
  for (; i < ref.size() && ((ref[i] | 0x20) >= 'a' && (ref[i] | 0x20) <= 'z') && c < 100000; i++)
    c = c * 26 + ((ref[i] | 0x20) - 'a' + 1);
  size_t digits = i;
  for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r < 100000000; i++)
    r = r * 10 + (ref[i] - '0');
  if (c == 0 || r == 0 || i != ref.size() || i == digits)
    return false;
  *row = r - 1;
  *col = c - 1;
  return true;
}

static long whole_number(const std::string &s) {
  long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() ? v : -1;
}

static bool is_true(const std::string &s) { return s == "1" || s == "true"; }

// Per-column and per-row lists grow only to the table's limits.
enum { XLSX_MAX_LIST = 1 << 16 };

// <col min= max= width= hidden=>: the file's width holds 5 pixels of padding.
static void column_element(CellReader *r) {
  long first = whole_number(r->min), last = whole_number(r->max);
  double w = 0;
  auto [p, ec] = std::from_chars(r->width.data(), r->width.data() + r->width.size(), w);
  if (ec != std::errc() || !std::isfinite(w))
    w = 0;
  if (first < 1 || last < first)
    return;
  last = std::min(last, long(XLSX_MAX_LIST));
  WorkbookSheet *out = r->out;
  if (out->col_width.size() < size_t(last)) {
    out->col_width.resize(size_t(last));
    out->col_hidden.resize(size_t(last));
  }
  for (long c = first - 1; c < last; c++) {
    out->col_width[size_t(c)] = w > 1 ? w - 5.0 / 7 : w;
    out->col_hidden[size_t(c)] = is_true(r->hidden);
  }
}

void CellReader::start_element(const orcus::sax::parser_element &e) {
  if (e.name == "col") {
    column_element(this);
  } else if (e.name == "row") {
    long r = 0;
    auto [p, ec] = std::from_chars(ref.data(), ref.data() + ref.size(), r);
    row = ec == std::errc() && p == ref.data() + ref.size() && r > 0 ? r - 1 : row + 1;
    col = -1;
    if (is_true(hidden) && row < XLSX_MAX_LIST) {
      if (out->row_hidden.size() <= size_t(row))
        out->row_hidden.resize(size_t(row) + 1);
      out->row_hidden[size_t(row)] = 1;
    }
  } else if (e.name == "c") {
    long r, c;
    if (cell_position(ref, &r, &c)) {
      row = r;
      col = c;
    } else {
      col++;
    }
    type = t;
    value.clear();
    inline_text.clear();
    in_cell = true;
  } else if (e.name == "v" && in_cell) {
    in_value = true;
  } else if (e.name == "is" && in_cell) {
    in_inline = true;
  } else if (e.name == "t" && in_inline) {
    in_inline_t = true;
  }
  ref.clear();
  t.clear();
  min.clear();
  max.clear();
  width.clear();
  hidden.clear();
}

static bool number_of(const std::string &s, double *v) {
  const char *p = s.data(), *end = s.data() + s.size();
  while (p < end && (*p == ' ' || *p == '\n'))
    p++;
  while (end > p && (end[-1] == ' ' || end[-1] == '\n'))
    end--;
  if (p < end && *p == '+')
    p++;
  auto [stop, ec] = std::from_chars(p, end, *v);
  return ec == std::errc() && stop == end && std::isfinite(*v);
}

// The value read, as a cell of its own.
static void cell_store(CellReader *r) {
  if (r->row < 0 || r->col < 0)
    return;
  WorkbookCell v{};
  v.kind = WB_EMPTY;
  const std::string &t = r->type;
  if (t == "inlineStr") {
    v.kind = WB_STRING;
    v.text = r->inline_text;
  } else if (r->value.empty() && t != "str") {
    return;
  } else if (t == "s") {
    double i;
    if (number_of(r->value, &i) && i >= 0 && i < double(r->strings->size())) {
      v.kind = WB_STRING;
      v.text = (*r->strings)[size_t(i)];
    }
  } else if (t == "str") {
    v.kind = WB_STRING;
    v.text = r->value;
  } else if (t == "b") {
    v.kind = WB_BOOL;
    v.number = r->value == "1" || r->value == "true";
  } else if (t == "e") {
    v.kind = WB_ERROR;
    v.text = r->value;
  } else if (number_of(r->value, &v.number)) {
    v.kind = WB_NUMBER;
  } else {
    v.kind = WB_STRING;  // a date (t="d") or a value we cannot read: its text
    v.text = r->value;
  }
  if (long(r->values->size()) >= workbook_max_cells)
    throw std::length_error("more than " + std::to_string(workbook_max_cells) + " cells");
  v.row = int(r->row);
  v.col = int(r->col);
  r->values->push_back(std::move(v));
}

void CellReader::end_element(const orcus::sax::parser_element &e) {
  if (e.name == "c" && in_cell) {
    cell_store(this);
    in_cell = in_value = in_inline = in_inline_t = false;
  } else if (e.name == "v") {
    in_value = false;
  } else if (e.name == "is") {
    in_inline = false;
  } else if (e.name == "t") {
    in_inline_t = false;
  }
}

bool xlsx_read_cells(const char *bytes, size_t size, const std::string &sheet,
                     const std::vector<std::string> &strings, std::vector<WorkbookCell> *values,
                     WorkbookSheet *out, std::string *error) {
  orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t *>(bytes), size);
  orcus::zip_archive zip(&stream);
  zip.load();
  std::string part = sheet_part(zip, sheet);
  std::vector<unsigned char> xml;
  if (part.empty() || !part_text(zip, part, &xml)) {
    *error = "the part of sheet \"" + sheet + "\" is missing";
    return false;
  }
  CellReader reader;
  reader.strings = &strings;
  reader.values = values;
  reader.out = out;
  orcus::sax_parser<CellReader> parser(reinterpret_cast<const char *>(xml.data()), xml.size(), reader);
  parser.parse();
  return true;
}

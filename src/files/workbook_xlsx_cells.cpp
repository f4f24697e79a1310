// One sheet of an .xlsx workbook, its parts unpacked by libzip and read with
// liborcus's XML parser: the sheet's part named by workbook.xml and its relationships, the
// shared strings, the cell formats' alignment, and each <c> element's type (t),
// value (<v>) or inline string (<is>), formula (<f>, shared or array) and format
// (s). Numbers are read with std::from_chars, to the nearest double as the
// writing program meant; inline strings (Gnumeric writes every text so) are
// taken whole. Start at xlsx_read_cells.
#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <orcus/sax_parser.hpp>
#include <stdexcept>
#include "files/workbook_cells.h"

// --- the workbook's parts ---

bool workbook_part(zip_t *zip, const std::string &name, std::vector<unsigned char> *buf) {
  buf->clear();
  zip_stat_t st;
  if (zip_stat(zip, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return false;
  if (st.size > workbook_max_part)
    throw std::length_error("its part " + name + " is larger than " + std::to_string(workbook_max_part >> 20) +
                            " MB unpacked");
  zip_file_t *f = zip_fopen(zip, name.c_str(), 0);
  if (!f)
    throw std::length_error("its part " + name + " cannot be unpacked: " + zip_strerror(zip));
  buf->resize(size_t(st.size) + WB_XML_PAD);
  zip_int64_t got = zip_fread(f, buf->data(), st.size);
  bool whole = got == zip_int64_t(st.size);
  std::string why = whole ? "" : zip_file_strerror(f);
  zip_fclose(f);
  if (!whole)
    throw std::length_error("its part " + name + " cannot be unpacked: " + why);
  for (size_t i = 0; i < WB_XML_PAD; i++)
    (*buf)[size_t(st.size) + i] = "\"'<"[i % 3];
  return true;
}

static bool part_text(zip_t *zip, const std::string &name, std::vector<unsigned char> *buf) {
  return workbook_part(zip, name, buf);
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
  orcus::sax_parser<AttributeCollector> parser(reinterpret_cast<const char *>(xml.data()), xml.size() - WB_XML_PAD, c);
  parser.parse();
  return c.found;
}

static std::string attribute_of(const std::vector<std::pair<std::string, std::string>> &attrs, const char *name) {
  for (const auto &[n, v] : attrs)
    if (n == name)
      return v;
  return "";
}

// The zip entry of the sheet named wanted (empty: the first), its name into
// *name and every sheet's name into *names: workbook.xml names its
// relationship, the workbook's relationships its part.
static std::string sheet_part(zip_t *zip, const std::string &wanted, std::string *name,
                              std::vector<std::string> *names) {
  std::vector<unsigned char> xml;
  if (!part_text(zip, "xl/workbook.xml", &xml))
    return "";
  std::string id;
  for (const auto &attrs : elements_of(xml, "sheet")) {
    names->push_back(attribute_of(attrs, "name"));
    if (id.empty() && (wanted.empty() || names->back() == wanted)) {
      id = attribute_of(attrs, "id");
      *name = names->back();
    }
  }
  if (id.empty() || !part_text(zip, "xl/_rels/workbook.xml.rels", &xml))
    return "";
  for (const auto &attrs : elements_of(xml, "Relationship"))
    if (attribute_of(attrs, "Id") == id) {
      std::string target = attribute_of(attrs, "Target");
      return !target.empty() && target[0] == '/' ? target.substr(1) : "xl/" + target;
    }
  return "";
}

// --- shared strings and cell formats ---

// <si> items of sharedStrings.xml: the <t> texts of each, runs joined, the
// phonetic runs (<rPh>) left out.
struct StringsReader {
  std::vector<std::string> *list = nullptr;
  std::string text;
  int in_item = 0, in_text = 0, in_phonetic = 0;
  void doctype(const orcus::sax::doctype_declaration &) {}
  void start_declaration(std::string_view) {}
  void end_declaration(std::string_view) {}
  void attribute(const orcus::sax::parser_attribute &) {}
  void start_element(const orcus::sax::parser_element &e) {
    if (e.name == "si") {
      in_item = 1;
      text.clear();
    } else if (e.name == "rPh") {
      in_phonetic++;
    } else if (e.name == "t" && in_item && !in_phonetic) {
      in_text = 1;
    }
  }
  void end_element(const orcus::sax::parser_element &e) {
    if (e.name == "si" && in_item) {
      list->push_back(text);
      in_item = 0;
    } else if (e.name == "rPh" && in_phonetic) {
      in_phonetic--;
    } else if (e.name == "t") {
      in_text = 0;
    }
  }
  void characters(std::string_view s, bool) {
    if (in_text)
      text += s;
  }
};

// The horizontal alignment of each cell format (<xf> of <cellXfs> in styles.xml).
struct StylesReader {
  std::vector<int> *align = nullptr;
  std::string horizontal;
  bool in_formats = false;
  void doctype(const orcus::sax::doctype_declaration &) {}
  void start_declaration(std::string_view) {}
  void end_declaration(std::string_view) {}
  void attribute(const orcus::sax::parser_attribute &a) {
    if (a.name == "horizontal")
      horizontal = a.value;
  }
  void start_element(const orcus::sax::parser_element &e) {
    if (e.name == "cellXfs") {
      in_formats = true;
    } else if (e.name == "xf" && in_formats) {
      align->push_back(WB_ALIGN_NONE);
    } else if (e.name == "alignment" && in_formats && !align->empty()) {
      align->back() = horizontal == "left" ? WB_ALIGN_LEFT : horizontal == "center" ? WB_ALIGN_CENTRE
                    : horizontal == "right" ? WB_ALIGN_RIGHT : horizontal == "fill" ? WB_ALIGN_FILL : WB_ALIGN_NONE;
    }
    horizontal.clear();
  }
  void end_element(const orcus::sax::parser_element &e) {
    if (e.name == "cellXfs")
      in_formats = false;
  }
  void characters(std::string_view, bool) {}
};

template <typename Reader> static void parse_part(const std::vector<unsigned char> &xml, Reader *reader) {
  orcus::sax_parser<Reader> parser(reinterpret_cast<const char *>(xml.data()), xml.size() - WB_XML_PAD, *reader);
  parser.parse();
}

// --- the sheet's cells ---

struct CellReader {
  std::vector<std::string> strings;  // the shared strings
  std::vector<int> align;            // WB_ALIGN_* by cell format
  WorkbookSheet *out = nullptr;
  long row = -1, col = -1;  // of the cell being read, from 0
  std::string type, value, inline_text, formula, formula_type;
  int format = -1, shared = -1;
  // attributes of the element being opened
  std::string ref, t, s, si, min, max, width, hidden;
  bool in_value = false, in_inline = false, in_inline_t = false, in_cell = false, in_formula = false;

  void doctype(const orcus::sax::doctype_declaration &) {}
  void start_declaration(std::string_view) {}
  void end_declaration(std::string_view) {}
  void attribute(const orcus::sax::parser_attribute &a) {
    if (a.name == "r")
      ref = a.value;
    else if (a.name == "t")
      t = a.value;
    else if (a.name == "s")
      s = a.value;
    else if (a.name == "si")
      si = a.value;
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
  void characters(std::string_view text, bool) {
    if (in_value)
      value += text;
    else if (in_inline_t)
      inline_text += text;
    else if (in_formula)
      formula += text;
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
    formula.clear();
    formula_type.clear();
    shared = -1;
    long f = whole_number(s);
    format = f >= 0 && size_t(f) < align.size() ? align[size_t(f)] : WB_ALIGN_NONE;
    in_cell = true;
  } else if (e.name == "f" && in_cell) {
    formula_type = t;
    long group = whole_number(si);
    shared = t == "shared" && group >= 0 && group < (1L << 30) ? int(group) : -1;
    in_formula = true;
  } else if (e.name == "v" && in_cell) {
    in_value = true;
  } else if (e.name == "is" && in_cell) {
    in_inline = true;
  } else if (e.name == "t" && in_inline) {
    in_inline_t = true;
  }
  ref.clear();
  t.clear();
  s.clear();
  si.clear();
  min.clear();
  max.clear();
  width.clear();
  hidden.clear();
}

static bool number_of(const std::string &text, double *v) {
  const std::string &s = text;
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
    v.kind = WB_EMPTY;  // a formula without a cached value, or a formatted empty cell
  } else if (t == "s") {
    double i;
    if (number_of(r->value, &i) && i >= 0 && i < double(r->strings.size())) {
      v.kind = WB_STRING;
      v.text = r->strings[size_t(i)];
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
  bool array = r->formula_type == "array" || r->formula_type == "dataTable";
  if (v.kind == WB_EMPTY && r->formula.empty() && r->shared < 0 && !array)
    return;
  if (long(r->out->cells.size()) >= workbook_max_cells)
    throw std::length_error("more than " + std::to_string(workbook_max_cells) + " cells");
  v.row = int(r->row);
  v.col = int(r->col);
  v.formula = std::move(r->formula);
  v.shared = r->shared;
  v.array = array;
  v.format = r->format;
  r->out->cells.push_back(std::move(v));
}

void CellReader::end_element(const orcus::sax::parser_element &e) {
  if (e.name == "c" && in_cell) {
    cell_store(this);
    in_cell = in_value = in_inline = in_inline_t = in_formula = false;
  } else if (e.name == "f") {
    in_formula = false;
  } else if (e.name == "v") {
    in_value = false;
  } else if (e.name == "is") {
    in_inline = false;
  } else if (e.name == "t") {
    in_inline_t = false;
  }
}

bool xlsx_read_cells(zip_t *zip, const std::string &wanted, WorkbookSheet *out, std::string *error) {
  std::string name;
  std::vector<std::string> names;
  std::string part = sheet_part(zip, wanted, &name, &names);
  std::vector<unsigned char> xml;
  if (part.empty() || !part_text(zip, part, &xml)) {
    *error = workbook_no_sheet(wanted, names);
    return false;
  }
  out->name = name;
  CellReader reader;
  reader.out = out;
  std::vector<unsigned char> extra;
  if (part_text(zip, "xl/sharedStrings.xml", &extra)) {
    StringsReader strings;
    strings.list = &reader.strings;
    parse_part(extra, &strings);
  }
  if (part_text(zip, "xl/styles.xml", &extra)) {
    StylesReader styles;
    styles.align = &reader.align;
    parse_part(extra, &styles);
  }
  // room for as many cells as the XML could hold (a cell takes 20 bytes or more):
  // reserved, not touched, so that the list is never copied as it grows
  out->cells.reserve(std::min(xml.size() / 20, size_t(workbook_max_cells)));
  parse_part(xml, &reader);
  return true;
}

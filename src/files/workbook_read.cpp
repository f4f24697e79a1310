// Reading one sheet of an .xlsx or .ods workbook through liborcus into a
// WorkbookSheet: liborcus calls the import interfaces below while it reads; we
// keep the chosen sheet's cells, formulas, widths and hidden rows and columns
// and ignore every other sheet. liborcus reads the numbers of .xlsx with its
// own inexact arithmetic and skips the inline strings that Gnumeric writes, and
// of .ods drops booleans and the texts formulas had cached: the values (and the
// widths and hidden rows and columns) come from workbook_xlsx_cells.cpp and
// workbook_ods_cells.cpp instead, read from the same bytes. Start at
// workbook_read.
#include <charconv>
#include <cmath>
#include <exception>
#include <algorithm>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include "files/workbook.h"
#include "sheet/sheet.h"
#include "files/workbook_cells.h"

namespace ss = orcus::spreadsheet;
namespace iface = orcus::spreadsheet::iface;

long workbook_max_cells = long(MAX_TABLE_ROWS) * MAX_TABLE_COLS;

// --- the cells as they come ---

// What liborcus says about the chosen sheet's cells: formulas, their shared
// groups, array formulas and cell formats, one entry per call (a cell may have
// several); the values come from our own reading and the two are merged.
struct SheetBuilder {
  std::vector<WorkbookCell> *parts;
};

static WorkbookCell &builder_cell(SheetBuilder *b, ss::row_t row, ss::col_t col) {
  WorkbookCell c{};
  c.row = row;
  c.col = col;
  c.kind = WB_EMPTY;
  b->parts->push_back(std::move(c));
  return b->parts->back();
}

// --- the import interfaces ---

// Widths and hidden rows and columns are read with the values; liborcus needs
// the interface all the same.
class Properties : public iface::import_sheet_properties {
public:
  void set_column_width(ss::col_t, double, orcus::length_unit_t) override {}
  void set_column_hidden(ss::col_t, bool) override {}
  void set_row_height(ss::row_t, double, orcus::length_unit_t) override {}
  void set_row_hidden(ss::row_t, bool) override {}
  void set_merge_cell_range(const ss::range_t &) override {}
};

// One formula cell: its text (or its shared group) and cached result.
class Formula : public iface::import_formula {
public:
  SheetBuilder *builder = nullptr;
  ss::row_t row = 0;
  ss::col_t col = 0;
  std::string text;
  int shared = -1;
  void set_position(ss::row_t r, ss::col_t c) override {
    row = r;
    col = c;
    text.clear();
    shared = -1;
  }
  void set_formula(ss::formula_grammar_t, std::string_view f) override { text = f; }
  void set_shared_formula_index(size_t i) override { shared = i < (1u << 30) ? int(i) : -1; }
  void set_result_string(std::string_view) override {}
  void set_result_value(double) override {}
  void set_result_bool(bool) override {}
  void set_result_empty() override {}
  void commit() override {
    if (!builder)
      return;
    WorkbookCell &c = builder_cell(builder, row, col);
    c.formula = text;
    c.shared = shared;
  }
};

// An array formula: its cells keep their results, counted as kept.
class ArrayFormula : public iface::import_array_formula {
public:
  SheetBuilder *builder = nullptr;
  ss::range_t range{};
  void set_range(const ss::range_t &r) override { range = r; }
  void set_formula(ss::formula_grammar_t, std::string_view) override {}
  void set_result_string(ss::row_t, ss::col_t, std::string_view) override {}
  void set_result_value(ss::row_t, ss::col_t, double) override {}
  void set_result_bool(ss::row_t, ss::col_t, bool) override {}
  void set_result_empty(ss::row_t, ss::col_t) override {}
  void commit() override {
    if (!builder)
      return;
    long cells = (long(range.last.row) - range.first.row + 1) * (long(range.last.column) - range.first.column + 1);
    if (cells <= 0 || cells > (1L << 20))
      return;
    for (ss::row_t r = range.first.row; r <= range.last.row; r++)
      for (ss::col_t c = range.first.column; c <= range.last.column; c++)
        builder_cell(builder, r, c).array = true;
  }
};

// A sheet: the chosen one keeps what comes (builder set), the others drop it.
class Sheet : public iface::import_sheet {
public:
  SheetBuilder *builder = nullptr;
  Properties properties;
  Formula formula;
  ArrayFormula array;
  iface::import_sheet_properties *get_sheet_properties() override { return &properties; }
  iface::import_formula *get_formula() override { return &formula; }
  iface::import_array_formula *get_array_formula() override { return &array; }
  // the values: read by us
  void set_auto(ss::row_t, ss::col_t, std::string_view) override {}
  void set_string(ss::row_t, ss::col_t, ss::string_id_t) override {}
  void set_value(ss::row_t, ss::col_t, double) override {}
  void set_bool(ss::row_t, ss::col_t, bool) override {}
  void set_date_time(ss::row_t, ss::col_t, int, int, int, int, int, double) override {}
  void set_format(ss::row_t row, ss::col_t col, size_t xf) override {
    if (builder)
      builder_cell(builder, row, col).format = xf < (1u << 30) ? int(xf) : -1;
  }
  void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
  void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
  ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }
};

class Strings : public iface::import_shared_strings {
public:
  std::vector<std::string> list;
  std::string segments;
  size_t append(std::string_view s) override {
    list.emplace_back(s);
    return list.size() - 1;
  }
  size_t add(std::string_view s) override { return append(s); }
  void set_segment_font(size_t) override {}
  void set_segment_bold(bool) override {}
  void set_segment_italic(bool) override {}
  void set_segment_font_name(std::string_view) override {}
  void set_segment_font_size(double) override {}
  void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  void append_segment(std::string_view s) override { segments += s; }
  size_t commit_segments() override {
    list.push_back(std::move(segments));
    segments.clear();
    return list.size() - 1;
  }
};

// The styles: only each cell format's horizontal alignment is kept (liborcus
// needs the whole interface: it reads .ods cell styles through it).
namespace orcus::spreadsheet {
class CellStyles : public iface::import_styles {
public:
  std::vector<hor_alignment_t> xf_align;  // by cell format index
  hor_alignment_t align = hor_alignment_t::unknown;
  size_t next = 0;
  void set_font_count(size_t) override {}
  void set_font_bold(bool) override {}
  void set_font_italic(bool) override {}
  void set_font_name(std::string_view) override {}
  void set_font_size(double) override {}
  void set_font_underline(underline_t) override {}
  void set_font_underline_width(underline_width_t) override {}
  void set_font_underline_mode(underline_mode_t) override {}
  void set_font_underline_type(underline_type_t) override {}
  void set_font_underline_color(color_elem_t, color_elem_t, color_elem_t, color_elem_t) override {}
  void set_font_color(color_elem_t, color_elem_t, color_elem_t, color_elem_t) override {}
  void set_strikethrough_style(strikethrough_style_t) override {}
  void set_strikethrough_type(strikethrough_type_t) override {}
  void set_strikethrough_width(strikethrough_width_t) override {}
  void set_strikethrough_text(strikethrough_text_t) override {}
  size_t commit_font() override { return next++; }
  void set_fill_count(size_t) override {}
  void set_fill_pattern_type(fill_pattern_t) override {}
  void set_fill_fg_color(color_elem_t, color_elem_t, color_elem_t, color_elem_t) override {}
  void set_fill_bg_color(color_elem_t, color_elem_t, color_elem_t, color_elem_t) override {}
  size_t commit_fill() override { return next++; }
  void set_border_count(size_t) override {}
  void set_border_style(border_direction_t, border_style_t) override {}
  void set_border_color(border_direction_t, color_elem_t, color_elem_t, color_elem_t, color_elem_t) override {}
  void set_border_width(border_direction_t, double, orcus::length_unit_t) override {}
  size_t commit_border() override { return next++; }
  void set_cell_hidden(bool) override {}
  void set_cell_locked(bool) override {}
  void set_cell_print_content(bool) override {}
  void set_cell_formula_hidden(bool) override {}
  size_t commit_cell_protection() override { return next++; }
  void set_number_format_count(size_t) override {}
  void set_number_format_identifier(size_t) override {}
  void set_number_format_code(std::string_view) override {}
  size_t commit_number_format() override { return next++; }
  void set_cell_xf_count(size_t) override {}
  void set_cell_style_xf_count(size_t) override {}
  void set_dxf_count(size_t) override {}
  void set_xf_font(size_t) override {}
  void set_xf_fill(size_t) override {}
  void set_xf_border(size_t) override {}
  void set_xf_protection(size_t) override {}
  void set_xf_number_format(size_t) override {}
  void set_xf_style_xf(size_t) override {}
  void set_xf_apply_alignment(bool) override {}
  void set_xf_horizontal_alignment(hor_alignment_t a) override { align = a; }
  void set_xf_vertical_alignment(ver_alignment_t) override {}
  size_t commit_cell_xf() override {
    xf_align.push_back(align);
    align = hor_alignment_t::unknown;
    return xf_align.size() - 1;
  }
  size_t commit_cell_style_xf() override { return next++; }
  size_t commit_dxf() override { return next++; }
  void set_cell_style_count(size_t) override {}
  void set_cell_style_name(std::string_view) override {}
  void set_cell_style_xf(size_t) override {}
  void set_cell_style_builtin(size_t) override {}
  void set_cell_style_parent_name(std::string_view) override {}
  size_t commit_cell_style() override { return next++; }
};
}  // namespace orcus::spreadsheet
using orcus::spreadsheet::CellStyles;

// A1-style addresses, as the xlsx reader asks for them.
class Resolver : public iface::import_reference_resolver {
  static ss::src_address_t one(std::string_view a) {
    ss::src_address_t r{0, 0, 0};
    size_t i = 0;
    long col = 0, row = 0;
    while (i < a.size() && a[i] == '$')
      i++;
    for (; i < a.size() && ((a[i] | 0x20) >= 'a' && (a[i] | 0x20) <= 'z') && col < 1000000; i++)
      col = col * 26 + ((a[i] | 0x20) - 'a' + 1);
    while (i < a.size() && a[i] == '$')
      i++;
    for (; i < a.size() && a[i] >= '0' && a[i] <= '9' && row < 100000000; i++)
      row = row * 10 + (a[i] - '0');
    r.row = ss::row_t(row > 0 ? row - 1 : 0);
    r.column = ss::col_t(col > 0 ? col - 1 : 0);
    return r;
  }

public:
  ss::src_address_t resolve_address(std::string_view a) override { return one(a); }
  ss::src_range_t resolve_range(std::string_view a) override {
    size_t colon = a.find(':');
    ss::src_range_t r;
    r.first = one(a.substr(0, colon));
    r.last = colon == std::string_view::npos ? r.first : one(a.substr(colon + 1));
    return r;
  }
};

class Factory : public iface::import_factory {
public:
  std::string wanted;  // the sheet's name; empty: the first
  std::string found_name;
  std::vector<std::string> names;
  Sheet chosen, other;
  Strings strings;
  CellStyles styles;
  Resolver resolver;
  SheetBuilder builder;
  int chosen_index = -1;

  iface::import_shared_strings *get_shared_strings() override { return &strings; }
  iface::import_styles *get_styles() override { return &styles; }
  iface::import_reference_resolver *get_reference_resolver(ss::formula_ref_context_t) override {
    return &resolver;
  }
  iface::import_sheet *append_sheet(ss::sheet_t index, std::string_view name) override {
    names.emplace_back(name);
    if (chosen_index < 0 && (wanted.empty() ? index == 0 : name == wanted)) {
      chosen_index = index;
      found_name = name;
      return &chosen;
    }
    return &other;
  }
  iface::import_sheet *get_sheet(std::string_view name) override {
    return chosen_index >= 0 && name == found_name ? &chosen : &other;
  }
  iface::import_sheet *get_sheet(ss::sheet_t index) override { return index == chosen_index ? &chosen : &other; }
  void finalize() override {}
};

// --- reading ---

// The parts' format indices become their alignment.
static void parts_align(const CellStyles &styles, std::vector<WorkbookCell> *parts) {
  for (WorkbookCell &c : *parts) {
    ss::hor_alignment_t a = c.format >= 0 && size_t(c.format) < styles.xf_align.size() ? styles.xf_align[size_t(c.format)]
                                                                                      : ss::hor_alignment_t::unknown;
    switch (a) {
    case ss::hor_alignment_t::left: c.format = WB_ALIGN_LEFT; break;
    case ss::hor_alignment_t::center: c.format = WB_ALIGN_CENTRE; break;
    case ss::hor_alignment_t::right: c.format = WB_ALIGN_RIGHT; break;
    case ss::hor_alignment_t::filled: c.format = WB_ALIGN_FILL; break;
    default: c.format = WB_ALIGN_NONE; break;
    }
  }
}

// An error's name, which Gnumeric (and we) cache as a formula's text result.
static bool is_error_name(const std::string &s) {
  static const char *const names[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
  for (const char *n : names)
    if (s == n)
      return true;
  return false;
}

// An error's name cached for a formula is its error.
static void cells_errors(WorkbookSheet *out) {
  for (WorkbookCell &c : out->cells)
    if ((!c.formula.empty() || c.shared >= 0) && c.kind == WB_STRING && is_error_name(c.text))
      c.kind = WB_ERROR;
}

static void factory_start(Factory *f, std::vector<WorkbookCell> *parts, const char *sheet) {
  f->wanted = sheet;
  f->builder.parts = parts;
  f->chosen.builder = &f->builder;
  f->chosen.formula.builder = &f->builder;
  f->chosen.array.builder = &f->builder;
}

static uint64_t key_of(const WorkbookCell &c) { return (uint64_t(uint32_t(c.row)) << 32) | uint32_t(c.col); }

static void sort_cells(std::vector<WorkbookCell> *cells) {
  auto before = [](const WorkbookCell &a, const WorkbookCell &b) { return key_of(a) < key_of(b); };
  if (!std::is_sorted(cells->begin(), cells->end(), before))
    std::stable_sort(cells->begin(), cells->end(), before);
}

// What liborcus said about a cell joins what we read of it.
static void cell_join(WorkbookCell *c, const WorkbookCell &part) {
  if (!part.formula.empty())
    c->formula = part.formula;
  if (part.shared >= 0)
    c->shared = part.shared;
  c->array = c->array || part.array;
  if (part.format != WB_ALIGN_NONE && c->format == WB_ALIGN_NONE)
    c->format = part.format;
}

// The sheet's cells: the values (the last of a cell's when it has several) with
// the parts joined, in row order; a part without a value is a cell of its own.
static void cells_merge(std::vector<WorkbookCell> *values, std::vector<WorkbookCell> *parts, WorkbookSheet *out) {
  sort_cells(values);
  sort_cells(parts);
  out->cells.reserve(values->size() + parts->size() / 8);
  size_t j = 0;
  for (size_t i = 0; i < values->size(); i++) {
    WorkbookCell &v = (*values)[i];
    if (i + 1 < values->size() && key_of((*values)[i + 1]) == key_of(v))
      continue;  // a later one of the same cell wins
    for (; j < parts->size() && key_of((*parts)[j]) < key_of(v); j++)
      if (out->cells.empty() || key_of(out->cells.back()) != key_of((*parts)[j]))
        out->cells.push_back((*parts)[j]);
      else
        cell_join(&out->cells.back(), (*parts)[j]);
    out->cells.push_back(std::move(v));
    for (; j < parts->size() && key_of((*parts)[j]) == key_of(out->cells.back()); j++)
      cell_join(&out->cells.back(), (*parts)[j]);
  }
  for (; j < parts->size(); j++)
    if (out->cells.empty() || key_of(out->cells.back()) != key_of((*parts)[j]))
      out->cells.push_back((*parts)[j]);
    else
      cell_join(&out->cells.back(), (*parts)[j]);
}

static std::string sheet_list(const Factory &f) {
  std::string s;
  for (const std::string &n : f.names)
    s += (s.empty() ? "" : ", ") + n;
  return s;
}

bool workbook_read(const char *bytes, size_t size, int kind, const char *sheet, WorkbookSheet *out,
                   std::string *error) {
  *out = WorkbookSheet{};
  out->kind = kind;
  Factory f;
  std::vector<WorkbookCell> parts, values;
  factory_start(&f, &parts, sheet);
  try {
    std::string_view stream(bytes, size);
    if (kind == WORKBOOK_XLSX) {
      orcus::orcus_xlsx reader(&f);
      reader.read_stream(stream);
    } else {
      orcus::orcus_ods reader(&f);
      reader.read_stream(stream);
    }
    if (f.chosen_index < 0) {
      *error = f.names.empty() ? "no sheet in it" : "no sheet \"" + f.wanted + "\" (it has " + sheet_list(f) + ")";
      return false;
    }
    parts_align(f.styles, &parts);
    bool read = kind == WORKBOOK_XLSX ? xlsx_read_cells(bytes, size, f.found_name, f.strings.list, &values, out, error)
                                      : ods_read_cells(bytes, size, f.found_name, &values, out, error);
    if (!read)
      return false;
    cells_merge(&values, &parts, out);
    cells_errors(out);
  } catch (const std::exception &e) {
    *error = e.what();
    return false;
  } catch (...) {
    *error = "not a workbook";
    return false;
  }
  return true;
}

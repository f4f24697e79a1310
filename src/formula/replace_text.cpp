// Replacing text in labels and formula texts (see replace_text.h). Start at
// replace_text: each cell of the rectangle is visited once, its label or its
// formula's text rewritten, and a formula read back through the parser.
#include <cstring>
#include <string>
#include "formula/expr.h"
#include "formula/expr_text.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "formula/parser.h"
#include "formula/replace_text.h"
#include "formula/saved_line.h"
#include "frontend.h"
#include "sheet/data_tools.h"
#include "sheet/undo.h"

// Parses text by putting it in the shared line buffer in place of the line being edited, which is
// kept first and restored before returning. Gives a tree the caller owns, or null when text is not
// one whole formula.
ExprNode *formula_from_text(const char *text, int quiet) {
  SavedLine saved;
  line_keep(&saved);
  int shown = message_shown, errors = parse_error_count;
  if (quiet)
    message_shown = 1;  // parse_error then shows nothing
  size_t n = strlen(text);
  line_buf_reserve(n + 1);
  memcpy(line_buf, text, n + 1);
  line_pos = 0;
  parser_start();
  ExprNode *e = parse_formula();
  // A formula with text left over after it is refused as a whole, and its tree is freed here.
  if (e && !parser_at_end()) {
    free_expr(e);
    e = nullptr;
  }
  if (parser.string_owned)
    parser_drop_string();
  // A quiet attempt leaves no trace in the error state, whether it parsed or not.
  if (quiet) {
    message_shown = shown;
    parse_error_count = errors;
  }
  line_restore(&saved);
  return e;
}

// What a replace found and did.
struct ReplaceCounts {
  // counts only hits in cells that were changed, not those in locked or unreadable ones
  long replaced;   // occurrences replaced
  long cells;      // cells changed
  long locked;     // locked cells holding the text, left
  long unreadable; // formulas whose new text was no formula, left
};

// text with every old_text replaced by new_text; *n counts the replacements.
static std::string text_replaced(const char *text, const char *old_text, const char *new_text, long *n) {
  std::string out;
  size_t len = strlen(old_text);
  *n = 0;
  // The search goes on after the hit in the source, so inserted text is never searched again: "aa"
  // to "b" turns "aaa" into "ba" with one replacement. An empty old_text would hit at the same p
  // forever; replace_text turns it away.
  for (const char *p = text;;) {
    const char *hit = strstr(p, old_text);
    if (!hit) {
      out += p;
      return out;
    }
    out.append(p, size_t(hit - p));
    out += new_text;
    p = hit + len;
    (*n)++;
  }
}

// The formula's text as the top line shows it.
static std::string formula_text(Cell *cell) {
  SavedLine saved;
  line_keep(&saved);
  line_pos = 0;
  line_buf[0] = '\0';
  expr_to_text(cell->expr, 0);
  line_buf[line_pos] = '\0';
  // Copied out before line_restore gives the buffer back to the kept line.
  std::string text = line_buf;
  line_restore(&saved);
  return text;
}

static void label_replace(Cell *cell, const char *old_text, const char *new_text, ReplaceCounts *counts) {
  if (!cell->label || !strstr(cell->label, old_text))
    return;
  if (cell->flags & CELL_LOCKED) {
    counts->locked++;
    return;
  }
  long n;
  std::string text = text_replaced(cell->label, old_text, new_text, &n);
  // Noted for undo while the cell still has its old label, which is freed next.
  undo_note_cell(cell);
  zarnxfree(cell->label);
  // A label emptied by the replacement becomes null, not an empty string.
  cell->label = text.empty() ? nullptr : zarnxstrdup(text.c_str());
  cell->flags |= CELL_CHANGED;
  recalc_note_cell(cell);
  counts->replaced += n;
  counts->cells++;
}

// The search runs on text written anew from the tree, so old_text must match that spelling, which
// may differ from what was typed.
static void formula_replace(Cell *cell, const char *old_text, const char *new_text, ReplaceCounts *counts) {
  std::string before = formula_text(cell);
  if (before.find(old_text) == std::string::npos)
    return;
  if (cell->flags & CELL_LOCKED) {
    counts->locked++;
    return;
  }
  long n;
  std::string text = text_replaced(before.c_str(), old_text, new_text, &n);
  // Parsed before the cell is touched, so a text that fails leaves the formula as it was.
  ExprNode *e = formula_from_text(text.c_str(), 1);
  if (!e) {
    counts->unreadable++;
    return;
  }
  undo_note_cell(cell);
  free_expr(cell->expr);
  cell->expr = e;
  undo_note_refs(e);
  cell->flags |= CELL_CHANGED;
  recalc_note_formula(cell);
  changed_count++;
  counts->replaced += n;
  counts->cells++;
}

static void replace_report(const char *old_text, const ReplaceCounts &c) {
  std::string text;
  // Hits that were only locked or unreadable still get the full report, starting with zero
  // replacements.
  if (c.replaced == 0 && c.locked == 0 && c.unreadable == 0) {
    show_error("\"%s\" not found", old_text);
    return;
  }
  text = std::string("Replaced ") + count_text(c.replaced) + (c.replaced == 1 ? " time" : " times");
  text += std::string(" in ") + count_text(c.cells) + (c.cells == 1 ? " cell" : " cells");
  if (c.locked)
    text += std::string("; ") + count_text(c.locked) + (c.locked == 1 ? " locked cell" : " locked cells") +
            " left";
  if (c.unreadable)
    text += std::string("; ") + count_text(c.unreadable) +
            (c.unreadable == 1 ? " formula" : " formulas") + " left that would not read";
  show_error("%s", text.c_str());
}

void replace_text(const char *old_text, const char *new_text, CellRect r, int formulas) {
  if (!old_text[0]) {
    show_error("Nothing to replace: the text to find is empty");
    return;
  }
  ReplaceCounts counts = {0, 0, 0, 0};
  // Clipped to the used part of the table; a rectangle wholly outside it makes the loops run zero
  // times.
  int r2 = r.r2 < table.last_row ? r.r2 : table.last_row;
  int c2 = r.c2 < table.last_col ? r.c2 : table.last_col;
  for (int row = r.r1; row <= r2; row++)
    for (int col = r.c1; col <= c2; col++) {
      Cell *cell = cell_peek(row, col);
      if (!cell)
        continue;
      // A cell with a formula never has its label searched, even when formulas is 0 and the cell
      // is skipped.
      if (!cell->expr)
        label_replace(cell, old_text, new_text, &counts);
      else if (formulas)
        formula_replace(cell, old_text, new_text, &counts);
    }
  if (counts.cells) {
    redraw_all++;
    modified++;
    changed_count++;
  }
  replace_report(old_text, counts);
}

// The cells of the sheet display: values in their column or picture format, ERROR
// and INVALID, labels with alignment, fill patterns and overflow, highlighting.
#include <cstdio>
#include <cstring>
#include "format/format.h"
#include "text/utf8.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "formula/saved_line.h"
#include "session/display.h"
#include "session/screen.h"
#include "session/session.h"

enum { VALUE_TEXT_SIZE = 1024 };

// --- text of an expression ---

void display_expr_text(ExprNode *expr, char *out, int size) {
  SavedLine saved;
  line_keep(&saved);
  line_buf[0] = '\0';
  line_pos = 0;
  expr_to_text(expr, 0);
  snprintf(out, size, "%s", line_buf);
  line_restore(&saved);
}

// --- highlighting ---

static bool cell_highlighted(const Cell *cell, int row, int col) {
  if (show_expr_cells)
    return cell && (cell->flags & CELL_VALID) && (!cell->expr || (cell->flags & CELL_STREXPR));
  if (show_formulas)
    return cell && cell->expr;
  if (!range_select)
    return false;
  CellRect r = rect_sorted(anchor_row, anchor_col, cursor_row, cursor_col);
  return row >= r.r1 && row <= r.r2 && col >= r.c1 && col <= r.c2;
}

// The video of a label's text over a column. Only a selection shows labels
// highlighted (it must show every cell it takes); under ^R and ^X a label or a
// formula's text stays in normal video.
static TextAttr column_attr(int row, int col) {
  bool selected = range_select && !show_expr_cells && !show_formulas &&
                  cell_highlighted(cell_peek(row, col), row, col);
  return selected ? TEXT_INVERSE : TEXT_NORMAL;
}

// --- labels ---

// A label "\x..." fills its cell with the characters after the backslash.
static bool label_is_fill(const char *text) { return text[0] == '\\' && text[1]; }

// The field a label of length needs: widened over empty neighbours up to last_col.
static int label_field(int length, int row, int col, int last_col, int *next_col) {
  int field = table.col_width[col];
  int next = col + 1;
  while (field < length && next <= last_col && next < table.alloc_cols) {
    Cell *neighbour = lookup_cell(row, next);  // may grow the table: re-read after
    if ((neighbour->flags & CELL_VALID) || neighbour->label)
      break;
    if (!table.col_is_hidden[next])
      field += table.col_width[next];
    next++;
  }
  *next_col = next;
  return field;
}

static int label_start(int flags, int field, int length, int width) {
  if (flags & CELL_CENTRE)
    return length < width ? (field - length) / 2 : 0;
  if (flags & CELL_LEFT)
    return 0;
  return field > length ? field - length : 0;
}

// A label's line as UTF-8 bytes, counted in display columns too.
struct LabelLine {
  char bytes[8 * VALUE_TEXT_SIZE];
  int n;     // bytes
  int cols;  // display columns
};

static void label_blanks(LabelLine *line, int to) {
  for (; line->cols < to && line->n < int(sizeof line->bytes); line->cols++)
    line->bytes[line->n++] = ' ';
}

// Adds text[0..n) up to column limit; a wide character that does not fit leaves a
// blank. Returns the bytes of text taken.
// A line break shows as UTF8_BREAK_MARK.
static size_t label_put(LabelLine *line, const char *text, size_t n, int limit) {
  size_t i = 0;
  while (i < n) {
    unsigned cp;
    int len = utf8_decode(text + i, n - i, &cp);
    int w = utf8_char_width(cp);
    const char *shown = cp == '\n' ? UTF8_BREAK_MARK_TEXT : text + i;
    int shown_len = cp == '\n' ? int(sizeof UTF8_BREAK_MARK_TEXT - 1) : len;
    if (line->cols + w > limit || line->n + shown_len > int(sizeof line->bytes))
      break;
    memcpy(line->bytes + line->n, shown, shown_len);
    line->n += shown_len;
    line->cols += w;
    i += len;
  }
  if (i < n)
    label_blanks(line, limit);
  return i;
}

// Draws a label's line from text column x: each sheet column it covers in that
// column's own video, so a label spilled into or out of a highlighted range shows
// the range's edge where it is. A character wider than what is left of a column
// goes with the column it starts in.
static void label_line_draw(const LabelLine *line, int row, int col, int screen_row, int x) {
  int band_end = table.col_width[col];  // display column where col's field ends
  TextAttr attr = column_attr(row, col);
  // The segment being gathered starts at byte from, display column from_col; at is
  // the display column reached.
  int from = 0, from_col = 0, at = 0;
  for (int i = 0; i < line->n;) {
    unsigned cp;
    int len = utf8_decode(line->bytes + i, line->n - i, &cp);
    int w = utf8_char_width(cp);
    if (w > 0 && at >= band_end && col + 1 < table.alloc_cols) {
      while (at >= band_end && col + 1 < table.alloc_cols) {
        col++;
        if (!table.col_is_hidden[col])
          band_end += table.col_width[col];
      }
      TextAttr next = column_attr(row, col);
      if (next != attr) {
        draw_text(screen_row, x + from_col, line->bytes + from, i - from, attr);
        from = i;
        from_col = at;
        attr = next;
      }
    }
    at += w;
    i += len;
  }
  draw_text(screen_row, x + from_col, line->bytes + from, line->n - from, attr);
}

int draw_label(const char *text, int flags, int has_value, int row, int col, int last_col,
               int screen_row, int x, int *field) {
  int width = table.col_width[col];
  bool fill = label_is_fill(text);
  int length = fill ? width : utf8_width(text, strlen(text));  // display columns
  int next = col + 1;
  *field = fill ? width : label_field(length, row, col, last_col, &next);
  if (length > *field)
    length = *field;
  int start = label_start(flags, *field, length, width);
  static LabelLine line;  // large: not on the stack of every cell
  line.n = line.cols = 0;
  int limit = *field < VALUE_TEXT_SIZE ? *field : VALUE_TEXT_SIZE;
  label_blanks(&line, start < limit ? start : limit);
  int end = start + length < limit ? start + length : limit;
  if (fill) {
    size_t k = strlen(text + 1);
    if (utf8_width(text + 1, k) == 0)  // nothing that takes a column to repeat
      label_blanks(&line, end);
    while (line.cols < end && label_put(&line, text + 1, k, end) == k && line.cols < end) {
    }
  } else {
    label_put(&line, text, strlen(text), end);
  }
  bool keep_value = has_value && *field == width;
  if (!keep_value)
    label_blanks(&line, limit);
  label_line_draw(&line, row, col, screen_row, x);
  return next;
}

// --- one cell ---

static void draw_blanks(int screen_row, int x, int width, TextAttr attr) {
  char line[VALUE_TEXT_SIZE];
  int n = width < VALUE_TEXT_SIZE ? width : VALUE_TEXT_SIZE;
  memset(line, ' ', n);
  draw_text(screen_row, x, line, n, attr);
}

// The value as the cell's picture or the column's format shows it, right-aligned,
// or asterisks when it does not fit.
static void draw_value(const Cell *cell, int col, int screen_row, int x, TextAttr attr) {
  int width = table.col_width[col];
  char text[VALUE_TEXT_SIZE];
  text[0] = '\0';
  const char *format = cell_format(cell);
  int made = format ? format_picture(format, cell->value, text, sizeof text)
                          : format_column_value(table.col_format[col], width,
                                                table.col_precision[col], cell->value, text,
                                                sizeof text);
  int length = utf8_width(text, strlen(text));  // display columns
  char line[VALUE_TEXT_SIZE + 1];
  if (!made || length > width) {
    int n = width < VALUE_TEXT_SIZE ? width : VALUE_TEXT_SIZE;
    memset(line, '*', n);
    draw_text(screen_row, x, line, n, attr);
    return;
  }
  int n = snprintf(line, sizeof line, "%*s%s", width - length, "", text);  // by columns
  draw_text(screen_row, x, line, n < int(sizeof line) ? n : int(sizeof line) - 1, attr);
}

static void draw_error(const Cell *cell, int col, int screen_row, int x, TextAttr attr) {
  int width = table.col_width[col];
  char line[VALUE_TEXT_SIZE + 1];
  int n = snprintf(line, sizeof line, "%*.*s", width, width,
                   cell->error == EVAL_ERROR ? "ERROR" : "INVALID");
  draw_text(screen_row, x, line, n < int(sizeof line) ? n : int(sizeof line) - 1, attr);
}

// Draws one cell that must be drawn; returns the next column and sets *used.
static int draw_cell(Cell *cell, int row, int col, int last_col, int screen_row, int x,
                     bool highlighted, int *used) {
  TextAttr attr = highlighted ? TEXT_INVERSE : TEXT_NORMAL;
  *used = table.col_width[col];
  if (cell->error) {
    draw_error(cell, col, screen_row, x, attr);
    return col + 1;
  }
  if (show_formulas && cell->expr) {
    char text[VALUE_TEXT_SIZE];
    display_expr_text(cell->expr, text, sizeof text);
    return draw_label(text, 0, 0, row, col, last_col, screen_row, x, used);
  }
  int has_value = cell->flags & CELL_VALID;
  if (has_value)
    draw_value(cell, col, screen_row, x, attr);
  if (cell->label) {
    char text[VALUE_TEXT_SIZE];
    snprintf(text, sizeof text, "%s", cell->label);  // the overflow lookup may move things
    return draw_label(text, cell->flags, has_value, row, col, last_col, screen_row, x, used);
  }
  if (!has_value && highlighted)
    draw_blanks(screen_row, x, *used, TEXT_INVERSE);
  return col + 1;
}

// --- the rows ---

// Whether a cell shown in columns first..last of the row changed (or stays
// highlighted) since the last pass.
static bool row_has_change(int row, int first, int last_col) {
  for (int col = first; col <= last_col && col < table_row_cols(row); col++) {
    const Cell *cell = table.rows[row][col];
    if (cell && !table.col_is_hidden[col] && (cell->flags & CELL_CHANGED))
      return true;
  }
  return false;
}

// Columns first..last_col of the row from text column *x; a label spills no
// further than last_col. Returns the cells highlighted.
static int display_row_part(int row, int first, int last_col, int screen_row, int full, int *x_at) {
  int highlights = 0;
  int x = *x_at;
  for (int col = first; col <= last_col && col < table.alloc_cols;) {
    if (table.col_is_hidden[col]) {
      col++;
      continue;
    }
    Cell *cell = cell_peek(row, col);
    bool highlighted = cell_highlighted(cell, row, col);
    highlights += highlighted;
    int used = table.col_width[col];
    int next = col + 1;
    if (highlighted && !cell) {
      draw_blanks(screen_row, x, used, TEXT_INVERSE);
    } else if (cell && (highlighted || full || (cell->flags & CELL_CHANGED))) {
      if (highlighted)
        cell->flags |= CELL_CHANGED;
      else
        cell->flags &= ~CELL_CHANGED;
      next = draw_cell(cell, row, col, last_col, screen_row, x, highlighted, &used);
      for (int covered = col + 1; covered < next; covered++)  // under a spilled label
        highlights += cell_highlighted(cell_peek(row, covered), row, covered);
    }
    x += used;
    col = next;
  }
  *x_at = x;
  return highlights;
}

// The title columns, then the scrolled ones.
static int display_row(int row, int screen_row, int full) {
  int last_col = left_col + cols_shown - 1;
  int x = row_margin;
  // A change may cover or uncover a neighbour's spilled label: the row is drawn
  // again whole.
  if (!full && (row_has_change(row, 0, view_title_cols - 1) || row_has_change(row, left_col, last_col))) {
    draw_blanks(screen_row, x, screen_cols - x, TEXT_NORMAL);
    full = 1;
  }
  int highlights = display_row_part(row, 0, view_title_cols - 1, screen_row, full, &x);
  return highlights + display_row_part(row, left_col, last_col, screen_row, full, &x);
}

int display_cells(int full) {
  int highlights = 0;
  int screen_row = SHEET_FIRST_ROW;
  for (int row = view_first_row(); row < top_row + rows_shown && row < table.alloc_rows;
       row = view_next_row(row)) {
    if (table.row_is_hidden[row])
      continue;
    highlights += display_row(row, screen_row++, full);
  }
  return highlights;
}

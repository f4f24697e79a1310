// The top line: the line being edited, or a description of the cursor cell (its
// address, format, label or string expression, value or formula, lock); and the
// start-up title, shown once.
#include <cstdio>
#include <cstring>
#include "text/utf8.h"
#include "formula/lexer.h"
#include "plexa_version.h"
#include "session/session_frontend.h"
#include "session/display.h"
#include "session/editor.h"
#include "session/screen.h"
#include "session/session.h"

enum { TOP_LINE_SIZE = 2 * LINE_BUF_SIZE + 100 };

char title_text[100];
int screen_exposed;

void title_set_start(const char *program) {
  snprintf(title_text, sizeof title_text, "%s " PLEXA_VERSION ":  Type '?' for help.", program);
}

// Appends printf-style text to the top line being built; cuts at its end.
struct TopLine {
  char text[TOP_LINE_SIZE];
  int length;
};

static void top_add(TopLine *line, const char *text) {
  int room = TOP_LINE_SIZE - 1 - line->length;
  int n = static_cast<int>(strlen(text));
  if (n > room)
    n = room;
  memcpy(line->text + line->length, text, n);
  line->length += n;
  line->text[line->length] = '\0';
}

static char top_alignment(const Cell *cell) {
  if (cell->flags & CELL_CENTRE)
    return '|';
  return (cell->flags & CELL_LEFT) ? '<' : '>';
}

static void top_address(TopLine *line, const Cell *cell) {
  char text[300];
  const char *format = cell ? cell_format(cell) : nullptr;
  if (format)
    snprintf(text, sizeof text, "%s%d (%.200s) ", column_name(cursor_col), cursor_row, format);
  else
    snprintf(text, sizeof text, "%s%d (%d %d %d) ", column_name(cursor_col), cursor_row,
             table.col_width[cursor_col], table.col_precision[cursor_col],
             table.col_format[cursor_col]);
  top_add(line, text);
}

// The contents part: "|{expr} ", ">\"label\" ", "[value]" or "[]".
static void top_contents(TopLine *line, Cell *cell) {
  char text[LINE_BUF_SIZE + 8];
  bool any = false;
  if (cell && cell->expr && (cell->flags & CELL_STREXPR)) {
    char expr[LINE_BUF_SIZE];
    display_expr_text(cell->expr, expr, sizeof expr);
    snprintf(text, sizeof text, "%c{%s} ", top_alignment(cell), expr);
    top_add(line, text);
    any = true;
  } else if (cell && cell->label) {
    snprintf(text, sizeof text, "%c\"%s\" ", top_alignment(cell), cell->label);
    static char marked[3 * sizeof text];  // a line break shows as its mark
    size_t n = strlen(text);
    marked[utf8_mark_breaks(text, utf8_whole(text, n), marked)] = '\0';
    top_add(line, marked);
    any = true;
  }
  if (cell && (cell->flags & CELL_VALID)) {
    if (cell->expr && !(cell->flags & CELL_STREXPR))
      display_expr_text(cell->expr, text + 1, sizeof text - 2);
    else
      snprintf(text + 1, sizeof text - 2, "%.15g", cell->value);
    text[0] = '[';
    top_add(line, text);
    top_add(line, "]");
    any = true;
  }
  if (!any)
    top_add(line, "[]");
  if (cell && (cell->flags & CELL_LOCKED))
    top_add(line, " locked");
}

// The line being edited: scrolled sideways so the edit position shows, the
// character there in inverse video, as a block cursor (at the end of the line, the
// "_" after it).
static void top_draw_edited(const char *text, int length) {
  scrolled_line_draw(0, 0, screen_cols, text, length, 3 + line_pos, 1);  // after "%c> "
}

void top_line_draw() {
  clear_rows(0, 0);
  TopLine line{};
  if (line_pos >= 0) {
    snprintf(line.text, sizeof line.text, "%c> %s_", editor_mode_letter, line_buf);
    line.length = static_cast<int>(strlen(line.text));
  } else if (show_top_line && table.rows) {
    Cell *cell = cell_peek(cursor_row, cursor_col);
    top_address(&line, cell);
    top_contents(&line, cell);
  }
  if (line_pos >= 0)
    top_draw_edited(line.text, line.length);
  else
    draw_text(0, 0, line.text, line.length, TEXT_NORMAL);
  if (title_text[0] && screen_exposed) {
    clear_rows(0, 0);
    draw_text(0, 0, title_text, static_cast<int>(strlen(title_text)), TEXT_NORMAL);
    title_text[0] = '\0';
  }
  redraw_all = 0;
}

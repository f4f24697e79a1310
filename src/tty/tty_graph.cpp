// The graph window in the terminal: the plot covers the whole screen, its lines,
// arcs and fills set dots of a canvas drawn as Unicode braille (2 x 4 dots a text
// cell), its texts sit in the text cells over it, and the window's title takes the
// top row. The plots' 650 x 550 pixel field fits the terminal through char_width
// and char_height (tty_set_cell_pixels). Start at tty_graph_window_open.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "session/fill_patterns.h"
#include "text/utf8.h"
#include "tty/tty_curses.h"
#include "tty/tty_private.h"

int tty_graph_open;

static std::vector<unsigned char> dots;     // dots_wide x dots_high, 1 where set
static std::vector<std::string> cell_text;  // per text cell: text over the dots ("" none)
static int dots_wide, dots_high;
static std::string window_title;

constexpr int DOTS_ACROSS = 2, DOTS_DOWN = 4;  // dots of one text cell

static void canvas_make() {
  dots_wide = tty_cols * DOTS_ACROSS;
  dots_high = tty_rows * DOTS_DOWN;
  dots.assign(size_t(dots_wide) * dots_high, 0);
  cell_text.assign(size_t(tty_rows) * tty_cols, std::string());
}

// --- pixels to dots ---

// Pixels are 16-bit coordinates, as the X protocol has them: a point far off the
// field costs no more than one at its edge.
static int pixel_clamp(int v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }
static int dot_x(int x) { return pixel_clamp(x) * DOTS_ACROSS / char_width; }
static int dot_y(int y) { return pixel_clamp(y) * DOTS_DOWN / char_height; }

static void dot_set(int dx, int dy, unsigned char on) {
  if (dx >= 0 && dy >= 0 && dx < dots_wide && dy < dots_high)
    dots[size_t(dy) * dots_wide + dx] = on;
}

// A line between two dots, every dot on the way set (Bresenham).
static void dots_line(int x0, int y0, int x1, int y1) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
  for (;;) {
    dot_set(x0, y0, 1);
    if (x0 == x1 && y0 == y1)
      return;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// --- the window ---

void tty_graph_window_open(const char *title, const char *) {
  tty_graph_open = 1;
  window_title = title;
  canvas_make();
  clearok(curscr, TRUE);
  tty_queue_expose();
}

void tty_graph_window_close() {
  tty_graph_open = 0;
  dots.clear();
  cell_text.clear();
  tty_grid_touch_all();
}

void tty_graph_resize() { canvas_make(); }

// --- drawing ---

// Text at a baseline: in the text row that baseline falls in, from the column of x.
void tty_graph_draw_string(int x, int y, const char *text, int length) {
  int row = (y - 1) / char_height, col = x / char_width;
  if (row < 0 || row >= tty_rows || length <= 0)
    return;
  for (int i = 0; i < length;) {
    unsigned cp;
    int len = utf8_decode(text + i, length - i, &cp);
    int w = utf8_char_width(cp);
    if (w == 0 && col > 0 && col - 1 < tty_cols)
      cell_text[size_t(row) * tty_cols + col - 1].append(text + i, len);
    for (int k = 0; k < w; k++, col++)
      if (col >= 0 && col < tty_cols)
        cell_text[size_t(row) * tty_cols + col] = k == 0 ? std::string(text + i, len) : " ";
    i += len;
  }
}

int tty_graph_text_width(const char *text, int length) {
  return length > 0 ? utf8_width(text, length) * char_width : 0;
}

void tty_graph_line(int x1, int y1, int x2, int y2) {
  dots_line(dot_x(x1), dot_y(y1), dot_x(x2), dot_y(y2));
}

void tty_graph_polyline(const GraphPoint *points, int n) {
  if (n <= 0)
    return;
  int x = points[0].dx, y = points[0].dy;
  for (int i = 1; i < n; i++) {
    int nx = x + points[i].dx, ny = y + points[i].dy;
    tty_graph_line(x, y, nx, ny);
    x = nx;
    y = ny;
  }
  if (n == 1)
    tty_graph_line(x, y, x, y);
}

void tty_graph_rectangle(int x, int y, int width, int height) {
  tty_graph_line(x, y, x + width, y);
  tty_graph_line(x + width, y, x + width, y + height);
  tty_graph_line(x + width, y + height, x, y + height);
  tty_graph_line(x, y + height, x, y);
}

// The dots whose pixel lies inside the box, as a range of dots.
struct DotBox {
  int x0, y0, x1, y1;  // x1, y1 past the end
};

// Cut to the canvas (with one dot to spare, for the fills that include their edge).
static DotBox dot_box(int x, int y, int width, int height) {
  auto cut = [](int v, int limit) { return v < 0 ? 0 : v > limit ? limit : v; };
  return DotBox{cut(dot_x(x), dots_wide), cut(dot_y(y), dots_high),
                cut(dot_x(pixel_clamp(x) + pixel_clamp(width)), dots_wide),
                cut(dot_y(pixel_clamp(y) + pixel_clamp(height)), dots_high)};
}

void tty_graph_clear_box(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0)
    return;
  DotBox b = dot_box(x, y, width, height);
  for (int dy = b.y0; dy < b.y1; dy++)
    for (int dx = b.x0; dx < b.x1; dx++)
      dot_set(dx, dy, 0);
}

// Whether the fill pattern (1..20) sets the dot: the stipple laid over the dots.
static bool pattern_sets(int pattern, int dx, int dy) {
  if (pattern < 1)
    pattern = 1;
  if (pattern > 20)
    pattern = 20;
  const Stipple &s = graph_pie_stipples[pattern - 1];
  int x = dx % s.width, y = dy % s.height, row_bytes = (s.width + 7) / 8;
  return (s.bits[y * row_bytes + x / 8] >> (x % 8)) & 1;
}

void tty_graph_fill_box(int x, int y, int width, int height, int pattern) {
  if (width <= 0 || height <= 0)
    return;
  DotBox b = dot_box(x, y, width, height);
  for (int dy = b.y0; dy < b.y1; dy++)
    for (int dx = b.x0; dx < b.x1; dx++)
      if (pattern_sets(pattern, dx, dy))
        dot_set(dx, dy, 1);
}

// The arc from angle1 for angle2 (64ths of a degree, counter-clockwise from three
// o'clock) of the ellipse in the box, in short straight pieces.
void tty_graph_arc(int x, int y, int width, int height, int angle1, int angle2) {
  double cx = x + width / 2.0, cy = y + height / 2.0, rx = width / 2.0, ry = height / 2.0;
  double from = angle1 / 64.0 * M_PI / 180, span = angle2 / 64.0 * M_PI / 180;
  double pieces = 4 + std::fabs(span) * (std::fabs(rx) + std::fabs(ry)) / 8;
  int steps = pieces < 4096 ? static_cast<int>(pieces) : 4096;
  int px = dot_x(int(std::lround(cx + rx * std::cos(from))));
  int py = dot_y(int(std::lround(cy - ry * std::sin(from))));
  for (int i = 1; i <= steps; i++) {
    double t = from + span * i / steps;
    int nx = dot_x(int(std::lround(cx + rx * std::cos(t))));
    int ny = dot_y(int(std::lround(cy - ry * std::sin(t))));
    dots_line(px, py, nx, ny);
    px = nx;
    py = ny;
  }
}

// Whether angle a (radians) lies in the arc from `from` for `span`.
static bool angle_in_arc(double a, double from, double span) {
  if (span < 0) {
    from += span;
    span = -span;
  }
  if (span >= 2 * M_PI)
    return true;
  double d = std::fmod(a - from, 2 * M_PI);
  if (d < 0)
    d += 2 * M_PI;
  return d <= span;
}

// A pie slice: the dots inside the ellipse and between the two angles.
void tty_graph_fill_arc(int x, int y, int width, int height, int angle1, int angle2, int pattern) {
  if (width <= 0 || height <= 0)
    return;
  double cx = x + width / 2.0, cy = y + height / 2.0, rx = width / 2.0, ry = height / 2.0;
  double from = angle1 / 64.0 * M_PI / 180, span = angle2 / 64.0 * M_PI / 180;
  DotBox b = dot_box(x, y, width, height);
  for (int dy = b.y0; dy <= b.y1; dy++) {
    for (int dx = b.x0; dx <= b.x1; dx++) {
      // The pixel at the middle of the dot, relative to the centre, on a unit circle.
      double u = ((dx + 0.5) * char_width / DOTS_ACROSS - cx) / rx;
      double v = (cy - (dy + 0.5) * char_height / DOTS_DOWN) / ry;
      if (u * u + v * v > 1 || !angle_in_arc(std::atan2(v, u), from, span))
        continue;
      if (pattern_sets(pattern, dx, dy))
        dot_set(dx, dy, 1);
    }
  }
}

// --- painting ---

// The braille character of the cell's 2 x 4 dots (U+2800 + the dots' bits).
static wchar_t cell_braille(int row, int col) {
  static const unsigned char bit[DOTS_DOWN][DOTS_ACROSS] = {
      {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  unsigned bits = 0;
  for (int y = 0; y < DOTS_DOWN; y++)
    for (int x = 0; x < DOTS_ACROSS; x++)
      if (dots[size_t(row * DOTS_DOWN + y) * dots_wide + col * DOTS_ACROSS + x])
        bits |= bit[y][x];
  return bits ? static_cast<wchar_t>(0x2800 + bits) : L' ';
}

static void paint_cell(int row, int col, const wchar_t *chars) {
  cchar_t shown;
  setcchar(&shown, chars, A_NORMAL, 0, nullptr);
  mvwadd_wch(stdscr, row, col, &shown);
}

// The text of a cell as wide characters; a character the terminal would not show
// in one column shows U+FFFD.
static void text_chars(const std::string &text, wchar_t *out, int size) {
  int n = 0;
  for (size_t i = 0; i < text.size() && n < size - 1;) {
    unsigned cp;
    i += utf8_decode(text.data() + i, text.size() - i, &cp);
    out[n++] = static_cast<wchar_t>(cp);
  }
  if (n == 0 || wcwidth(out[0]) != 1)
    out[0] = static_cast<wchar_t>(UTF8_REPLACEMENT), n = n ? n : 1;
  out[n] = L'\0';
}

void tty_graph_paint() {
  for (int row = 0; row < tty_rows; row++) {
    for (int col = 0; col < tty_cols; col++) {
      wchar_t chars[CCHARW_MAX + 1];
      std::string text = cell_text[size_t(row) * tty_cols + col];
      if (row == 0 && col < int(window_title.size()))
        text.assign(1, window_title[size_t(col)]);  // the title, as a window manager shows it
      if (!text.empty()) {
        text_chars(text, chars, CCHARW_MAX + 1);
      } else {
        chars[0] = cell_braille(row, col);
        chars[1] = L'\0';
      }
      paint_cell(row, col, chars);
    }
  }
}

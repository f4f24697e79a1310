// The terminal as the program's character screen: opening curses on standard input
// and output, the text grid the session draws into (kept here as it is to show, the
// cell-cursor box as an XOR layer over it), and the push of its changed rows to
// curses, which sends the terminal only what differs. Start at tty_open_screen.
#include <langinfo.h>
#include <unistd.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>
#include "text/utf8.h"
#include "frontend.h"
#include "session/program.h"
#include "sheet/sheet.h"
#include "tty/tty_curses.h"
#include "tty/tty_private.h"

TtyCell *tty_grid;
int tty_rows, tty_cols;
int tty_active;

static int tty_opened;                   // open_screen has run
static std::vector<TtyCell> grid_cells;  // the storage of tty_grid
static std::vector<unsigned char> row_changed;  // per row: to be pushed

// The layout is never made smaller than this, however small the terminal: what
// does not fit is cut at its edges.
enum { LAYOUT_MIN_COLS = 40, LAYOUT_MIN_LINES = 8 };

// The plots are laid out in a 650 x 550 pixel field, the menus' pointer rules in
// pixels too: a text cell counts as char_width x char_height pixels such that the
// field fits the terminal.
void tty_set_cell_pixels() {
  char_width = (650 + tty_cols - 1) / (tty_cols > 0 ? tty_cols : 1);
  char_height = (550 + tty_rows - 1) / (tty_rows > 0 ? tty_rows : 1);
}

// --- the grid ---

static void grid_blank(TtyCell *cell) {
  memcpy(cell->text, " ", 2);
  cell->width = 1;
  cell->inverse = 0;
  cell->box = 0;
}

void tty_grid_resize(int rows, int cols) {
  tty_rows = rows > 0 ? rows : 1;
  tty_cols = cols > 0 ? cols : 1;
  grid_cells.assign(size_t(tty_rows) * tty_cols, TtyCell{});
  for (TtyCell &cell : grid_cells)
    grid_blank(&cell);
  tty_grid = grid_cells.data();
  row_changed.assign(tty_rows, 1);
  tty_set_cell_pixels();
}

void tty_layout_size(int *cols, int *lines) {
  *cols = tty_cols > LAYOUT_MIN_COLS ? tty_cols : int(LAYOUT_MIN_COLS);
  *lines = tty_rows > LAYOUT_MIN_LINES ? tty_rows : int(LAYOUT_MIN_LINES);
}

void tty_grid_touch_all() { row_changed.assign(tty_rows, 1); }

static TtyCell *grid_at(int row, int col) { return &tty_grid[size_t(row) * tty_cols + col]; }

void tty_clear_rows(int first, int last) {
  if (first > last) {
    int t = first;
    first = last;
    last = t;
  }
  for (int row = first < 0 ? 0 : first; row <= last && row < tty_rows; row++) {
    for (int col = 0; col < tty_cols; col++)
      grid_blank(grid_at(row, col));
    row_changed[row] = 1;
  }
}

void tty_clear_rows_below(int row) { tty_clear_rows(row, tty_rows - 1); }

// A wide character cut by a change loses its other half: both become blanks.
static void grid_split_wide(int row, int col) {
  if (col < 0 || col >= tty_cols)
    return;
  TtyCell *cell = grid_at(row, col);
  if (cell->width == 0 && col > 0)
    grid_blank(grid_at(row, col - 1));
  else if (cell->width == 2 && col + 1 < tty_cols)
    grid_blank(grid_at(row, col + 1));
  grid_blank(cell);
}

// Sets one cell to a character w columns wide (1 or 2).
static void grid_put(int row, int col, const char *bytes, int length, int w, bool inverse) {
  for (int k = 0; k < w; k++)
    grid_split_wide(row, col + k);
  TtyCell *cell = grid_at(row, col);
  memcpy(cell->text, bytes, length);
  cell->text[length] = '\0';
  cell->width = static_cast<unsigned char>(w);
  cell->inverse = inverse;
  if (w == 2) {
    TtyCell *second = grid_at(row, col + 1);
    second->text[0] = '\0';
    second->width = 0;
    second->inverse = inverse;
  }
}

// A combining mark joins the character drawn before it, while it has room.
static void grid_add_mark(int row, int col, const char *bytes, int length) {
  TtyCell *cell = grid_at(row, col);
  size_t used = strlen(cell->text);
  if (used + length < sizeof cell->text) {
    memcpy(cell->text + used, bytes, length);
    cell->text[used + length] = '\0';
  }
}

// Text is laid out by display columns as the window draws it: a wide character in
// two columns, a combining mark with the character before it. Image text paints its
// own background, so the box under it is gone.
void tty_draw_text(int row, int col, const char *text, int length, TextAttr attr) {
  if (!tty_opened || row < 0 || row >= tty_rows || length <= 0)
    return;
  int c = col, last = -1;
  for (int i = 0; i < length;) {
    unsigned cp;
    int len = utf8_decode(text + i, length - i, &cp);
    int w = utf8_char_width(cp);
    if (w == 0) {
      if (last >= 0)
        grid_add_mark(row, last, text + i, len);
    } else if (c >= 0 && c + w <= tty_cols) {
      grid_put(row, c, text + i, len, w, attr == TEXT_INVERSE);
      last = c;
    } else if (c >= 0 && c < tty_cols) {
      grid_put(row, c, " ", 1, 1, attr == TEXT_INVERSE);  // half a wide character at the edge
      last = -1;
    }
    c += w;
    i += len;
  }
  row_changed[row] = 1;
}

void tty_invert_box(int row, int col, int width) {
  if (!tty_opened || row < 0 || row >= tty_rows || width <= 0)
    return;
  for (int c = col < 0 ? 0 : col; c < col + width && c < tty_cols; c++)
    grid_at(row, c)->box ^= 1;
  row_changed[row] = 1;
}

// --- the push to curses ---

// The character a cell shows: its code points as wide characters (the first, then
// its marks). A character the terminal would not give the columns the grid gives
// it, or a control character, shows U+FFFD.
static int cell_wide_chars(const TtyCell *cell, wchar_t *out, int size) {
  int n = 0;
  size_t length = strlen(cell->text);
  for (size_t i = 0; i < length && n < size - 1;) {
    unsigned cp;
    i += utf8_decode(cell->text + i, length - i, &cp);
    out[n++] = static_cast<wchar_t>(cp);
  }
  if (n == 0)
    out[n++] = L' ';
  int w = wcwidth(out[0]);
  if (w != cell->width || out[0] < 0x20 || (out[0] >= 0x7f && out[0] < 0xa0)) {
    out[0] = static_cast<wchar_t>(UTF8_REPLACEMENT);
    n = 1;
  }
  out[n] = L'\0';
  return n;
}

static void push_cell(int row, int col, const TtyCell *cell) {
  wchar_t chars[CCHARW_MAX + 1];
  attr_t attr = (cell->inverse ^ cell->box) ? A_REVERSE : A_NORMAL;
  cell_wide_chars(cell, chars, CCHARW_MAX + 1);
  bool replaced = chars[0] == static_cast<wchar_t>(UTF8_REPLACEMENT) && cell->width == 2;
  cchar_t shown;
  if (setcchar(&shown, chars, attr, 0, nullptr) == ERR) {
    chars[1] = L'\0';  // a mark curses does not take as one: the character alone
    setcchar(&shown, chars, attr, 0, nullptr);
  }
  mvwadd_wch(stdscr, row, col, &shown);
  if (replaced && col + 1 < tty_cols) {  // U+FFFD and a blank, as the window shows it
    wchar_t blank[2] = {L' ', L'\0'};
    setcchar(&shown, blank, attr, 0, nullptr);
    mvwadd_wch(stdscr, row, col + 1, &shown);
  }
}

static void push_row(int row) {
  for (int col = 0; col < tty_cols; col++) {
    const TtyCell *cell = grid_at(row, col);
    if (cell->width == 0)
      continue;
    if (cell->width == 2 && col + 1 >= tty_cols) {
      TtyCell blank;
      grid_blank(&blank);
      blank.inverse = cell->inverse ^ cell->box;
      push_cell(row, col, &blank);
      continue;
    }
    push_cell(row, col, cell);
  }
}

void tty_push() {
  if (!tty_active)
    return;
  if (tty_graph_open) {
    tty_graph_paint();
  } else {
    for (int row = 0; row < tty_rows; row++) {
      if (row_changed[row])
        push_row(row);
      row_changed[row] = 0;
    }
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void tty_screen_flush() { tty_push(); }

void tty_screen_bell(int) {
  if (tty_active)
    beep();
}

// --- opening ---

// The sheet's text is UTF-8: curses draws it in the user's locale when that is
// UTF-8, else in C.UTF-8 (a terminal of another encoding would show it wrong anyway).
static void screen_set_locale() {
  setlocale(LC_CTYPE, "");
  if (strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
    setlocale(LC_CTYPE, "C.UTF-8");
}

static void screen_at_exit() { tty_close(); }

void tty_open_screen(int, char **) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    fprintf(stderr, "%s: -t needs a terminal on standard input and output\n", program_name);
    exit(1);
  }
  screen_set_locale();
  tty_terminal_open();
  SCREEN *screen = newterm(nullptr, stdout, stdin);
  if (!screen) {
    tty_release();
    const char *term = getenv("TERM");
    fprintf(stderr, "%s: Can't use the terminal \"%s\"\n", program_name, term ? term : "");
    exit(1);
  }
  set_term(screen);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(25);  // ESC alone answers at once, keys that send ESC sequences still work
  curs_set(0);       // the edit line draws its own cursor
  tty_opened = 1;
  tty_active = 1;
  atexit(screen_at_exit);
  tty_grid_resize(LINES, COLS);
  tty_layout_size(&screen_cols, &screen_lines);
  tty_terminal_signals();
  tty_keys_open();
}

int tty_screen_open() { return tty_opened && !screen_lost; }

// The fake window (fake_window.h): the grid follows the clearing and drawing rules of
// the X window in text cells; events come from the queue; graph calls are recorded.
#include "fake_window.h"
#include "text/utf8.h"
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "loop/keys_loop.h"
#include "session/screen.h"
#include "session/session.h"
#include "sheet/sheet.h"

// The one state shared by the drawing, event, selection and graph functions below. Tests read and
// set its fields directly; fake_window_reset replaces it as a whole.
FakeWindow fake_window;

int char_width = 9, char_height = 15;
// While this is nonzero, screen_open reports no screen; fake_window_reset puts it back to 0.
int screen_lost;
const char *font_name;

// --- the grid ---

static int fake_rows() { return static_cast<int>(fake_window.text.size()); }

// Clears the box layer along with the text, so an inverted box disappears with its row and must be
// drawn again. Rows outside the grid are skipped, which lets the callers pass ranges that reach
// past it.
static void fake_clear_row(int row) {
  if (row < 0 || row >= fake_rows())
    return;
  std::fill(fake_window.text[row].begin(), fake_window.text[row].end(), ' ');
  std::fill(fake_window.chars[row].begin(), fake_window.chars[row].end(), " ");
  std::fill(fake_window.inverse[row].begin(), fake_window.inverse[row].end(), false);
  std::fill(fake_window.box[row].begin(), fake_window.box[row].end(), false);
}

// Queued events, counters and offered selections go too, so a test sets those up after this call.
// The four grids must get the same size, because the drawing functions check a position once and
// then index several of them.
void fake_window_reset(int cols, int lines) {
  fake_window = FakeWindow();
  screen_cols = cols;
  screen_lines = lines;
  fake_window.text.assign(lines + 1, std::string(cols, ' '));
  fake_window.chars.assign(lines + 1, std::vector<std::string>(cols, " "));
  fake_window.inverse.assign(lines + 1, std::vector<bool>(cols, false));
  fake_window.box.assign(lines + 1, std::vector<bool>(cols, false));
  screen_lost = 0;
}

// Goes back to the default 80 x 25 size and drops events queued earlier.
void open_screen(int, char **) { fake_window_reset(); }
int screen_open() { return !screen_lost; }

// Takes the two rows in either order and clears both ends as well.
void clear_rows(int first, int last) {
  if (first > last)
    std::swap(first, last);
  for (int row = first; row <= last; row++)
    fake_clear_row(row);
}

// The given row itself is cleared too, not just those under it.
void clear_rows_below(int row) {
  for (; row < fake_rows(); row++)
    fake_clear_row(row);
}

// Image text paints its own background, the box's pixels under it included.
// UTF-8 is laid out by display columns as the X side draws it: a wide character in
// two columns, a combining mark with the character before it.
void draw_text(int row, int col, const char *text, int length, TextAttr attr) {
  if (row < 0 || row >= fake_rows())
    return;
  int c = col;
  for (int i = 0; i < length;) {
    unsigned cp;
    int len = utf8_decode(text + i, length - i, &cp);
    int w = utf8_char_width(cp);
    // A mark goes to the column just before c, so "e" at column 5 and its accent share chars[5].
    // After a wide character that is its empty second column, which still gives the right order
    // when the row is joined. A mark that opens the text has nothing before it in this call and is
    // dropped.
    if (w == 0 && c > col && c - 1 < screen_cols && c - 1 >= 0)
      fake_window.chars[row][c - 1].append(text + i, len);
    for (int k = 0; k < w; k++, c++) {
      // Clipped columns still advance c, so text that begins left of the grid keeps its place:
      // "ab" drawn at column -1 shows b in column 0.
      if (c < 0 || c >= screen_cols)
        continue;
      // A wide character at column 4 leaves '?' in text[4] and a blank in text[5], while chars
      // holds its bytes at 4 and "" at 5. The plain grid thus keeps one byte per column.
      fake_window.text[row][c] = len == 1 ? text[i] : k == 0 ? '?' : ' ';
      fake_window.chars[row][c] = k == 0 ? std::string(text + i, len) : "";
      fake_window.inverse[row][c] = attr == TEXT_INVERSE;
      fake_window.box[row][c] = false;
    }
    i += len;
  }
}

std::string fake_row_utf8(int row) {
  std::string s;
  for (const std::string &ch : fake_window.chars.at(row))
    s += ch;
  // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Inverting the same cells twice restores them. Order matters: draw_text resets the box under it,
// so a box has to be inverted after its text is drawn, and a second call after a redraw turns it
// on again.
void invert_box(int row, int col, int width) {
  if (row < 0 || row >= fake_rows())
    return;
  for (int c = std::max(col, 0); c < col + width && c < screen_cols; c++)
    fake_window.box[row][c] = !fake_window.box[row][c];
}

void screen_bell(int) { fake_window.bells++; }
// Keeps a copy of row 0 at this moment, because a later message overwrites it in the grid.
void screen_flush() {
  fake_window.flushed_top.push_back(fake_row(0));
  fake_window.flushed_top_utf8.push_back(fake_row_utf8(0));
}
void screen_forget_in_child() {}
void screen_give_terminal() {}
void screen_take_terminal() {}
void screen_release() {}

std::string fake_row(int row) {
  std::string s = fake_window.text.at(row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

bool fake_inverse_at(int row, int col) {
  // The layers cancel out: inverse text under an inverted box shows as normal.
  return fake_window.inverse.at(row).at(col) != fake_window.box.at(row).at(col);
}

std::string fake_inverse_row(int row) {
  std::string s;
  for (int c = 0; c < screen_cols; c++)
    s += fake_inverse_at(row, c) ? '#' : '.';
  s.erase(s.find_last_not_of('.') + 1);
  return s;
}

// --- events ---

WindowEvent window_next_event(int) {
  // Throwing takes the place of waiting, which would hang the test; fake_run_loop catches it.
  if (fake_window.events.empty())
    throw FakeWindowIdle();
  WindowEvent event = fake_window.events.front();
  fake_window.events.pop_front();
  return event;
}

int window_own_selection(const char *text, size_t length) {
  fake_window.owned_text.assign(text, length);
  fake_window.owns++;
  return 1;
}

// The request is noted before the outcome is decided, so refused pastes are in the list too. On
// refusal the result is null with length 0 and the reason in why.
char *window_paste_text(SelectionId which, size_t *length, int *why) {
  fake_window.pastes.push_back(which);
  *why = fake_window.paste_why;
  *length = 0;
  if (*why != PASTE_OK)
    return nullptr;
  const std::string &offered = fake_window.offered[which];
  // One byte more for the closing NUL, which length leaves out. An empty offer gives a valid block
  // with length 0, unlike the null of a refusal. The block is a copy handed to the caller, so the
  // same offer can be pasted again.
  char *text = static_cast<char *>(zarnxmalloc(offered.size() + 1));
  memcpy(text, offered.c_str(), offered.size() + 1);
  *length = offered.size();
  return text;
}

void fake_key(int key, bool has_char) {
  WindowEvent event{};
  event.kind = EVENT_KEY;
  event.key = key;
  event.has_char = has_char;
  fake_window.events.push_back(event);
}

void fake_keys(const std::string &keys) {
  // Bytes above 0x7F become negative key codes, whatever the signedness of char: 0xE9 gives -23.
  for (char c : keys)
    fake_key(static_cast<signed char>(c), true);
}

void fake_type(const std::string &utf8) {
  for (size_t i = 0; i < utf8.size();) {
    WindowEvent event{};
    event.kind = EVENT_KEY;
    event.has_char = 1;
    unsigned cp;
    event.text_len = utf8_decode(utf8.data() + i, utf8.size() - i, &cp);
    memcpy(event.text, utf8.data() + i, event.text_len);
    // For U+00E9 the code is -23, from its ISO 8859-1 byte and not from its UTF-8 bytes; for
    // U+20AC it is -30, from the first byte 0xE2.
    event.key = static_cast<signed char>(cp <= 0xFF ? static_cast<char>(cp) : event.text[0]);
    fake_window.events.push_back(event);
    i += event.text_len;
  }
}

void fake_click(int text_row, int text_col, int button) {
  WindowEvent event{};
  event.kind = EVENT_BUTTON;
  event.button = button;
  event.row = text_row;
  event.col = text_col;
  // The pixels are the middle of the cell: row 2, column 3 gives x = 31 and y = 37, which
  // fake_motion maps back to the same cell.
  event.x = text_col * char_width + char_width / 2;
  event.y = text_row * char_height + char_height / 2;
  fake_window.events.push_back(event);
}

void fake_motion(int x, int y) {
  WindowEvent event{};
  event.kind = EVENT_MOTION;
  event.x = x;
  event.y = y;
  // The edges need their own test because integer division rounds towards zero: x = 0 would give
  // column 0 and not -1. Columns change after multiples of the width, so x = 9 is column 0 and x =
  // 10 column 1; rows begin 3 pixels down.
  event.col = x <= 0 ? -1 : (x - 1) / char_width;
  event.row = y < 3 ? -1 : (y - 3) / char_height;
  fake_window.events.push_back(event);
}

void fake_expose() {
  WindowEvent event{};
  event.kind = EVENT_EXPOSE;
  event.last = 1;
  fake_window.events.push_back(event);
}

void fake_close() {
  WindowEvent event{};
  event.kind = EVENT_CLOSE;
  fake_window.events.push_back(event);
}

// The exception unwinds out of main_loop and leaves fake_window as it was, ready to be examined.
// Other exceptions pass through to the test.
void fake_run_loop() {
  try {
    main_loop();
  } catch (const FakeWindowIdle &) {
  }
}

// --- the graph window ---

static void fake_graph(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static void fake_graph(const char *fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  // Longer records are cut to 511 characters.
  vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  fake_window.graph.push_back(text);
}

void graph_window_open(const char *title, const char *) {
  fake_window.graph_opens++;
  fake_window.graph_is_open = true;
  // Drops the calls of an earlier graph, so the "open" line comes first in the list. Closing keeps
  // the list and adds to it.
  fake_window.graph.clear();
  fake_graph("open %s", title);
}

void graph_window_close() {
  fake_window.graph_is_open = false;
  fake_graph("close");
}

void graph_draw_string(int x, int y, const char *text, int length) {
  // The precision limits the read to length bytes, so the text needs no closing NUL. A negative
  // precision would count as none given, hence the test.
  if (length > 0)
    fake_graph("string %d %d %.*s", x, y, length, text);
}

// Counts bytes, not display columns: 5 bytes are 45 pixels wide.
int graph_text_width(const char *, int length) { return length > 0 ? length * char_width : 0; }

void graph_line(int x1, int y1, int x2, int y2) { fake_graph("line %d %d %d %d", x1, y1, x2, y2); }

void graph_polyline(const GraphPoint *points, int n) {
  std::string text = "polyline";
  for (int i = 0; i < n; i++)
    text += " " + std::to_string(points[i].dx) + "," + std::to_string(points[i].dy);
  // Added directly and not through fake_graph, whose buffer would cut a long line of points.
  fake_window.graph.push_back(text);
}

void graph_rectangle(int x, int y, int width, int height) {
  fake_graph("rectangle %d %d %d %d", x, y, width, height);
}

void graph_clear_box(int x, int y, int width, int height) {
  fake_graph("clear %d %d %d %d", x, y, width, height);
}

void graph_fill_box(int x, int y, int width, int height, int pattern) {
  fake_graph("fill %d %d %d %d pattern %d", x, y, width, height, pattern);
}

void graph_arc(int x, int y, int width, int height, int angle1, int angle2) {
  fake_graph("arc %d %d %d %d %d %d", x, y, width, height, angle1, angle2);
}

void graph_fill_arc(int x, int y, int width, int height, int angle1, int angle2, int pattern) {
  fake_graph("fill_arc %d %d %d %d %d %d pattern %d", x, y, width, height, angle1, angle2, pattern);
}

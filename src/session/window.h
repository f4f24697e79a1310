// What the interactive session needs from a window, free of any X type: a grid of
// text cells, the events read from it, and the graph window's drawing primitives.
// src/x11 defines it with Xlib, src/tty with ncursesw on the terminal (src/screens
// passes each call to the one chosen at start-up); the unit tests define it with a
// fake text grid.
// Text rows: 0 top line, 1 message line, 2 blank, 3 column header, 4.. sheet rows.
#pragma once
#include <cstddef>

// Pixels of one character cell. Pointer positions come in pixels too, because the
// menus' pointer rules are fixed in pixels; the graph plots measure with them.
extern int char_width, char_height;
// The font named by -fn; null means "9x15".
extern const char *font_name;
// The connection broke (or a fault hit): drawing does nothing any more.
extern int screen_lost;

// --- the character screen ---

enum TextAttr { TEXT_NORMAL, TEXT_INVERSE };  // black on white, white on black

// Opens the window and sets screen_lines and screen_cols; exits with status 1 when it
// cannot.
void open_screen(int argc, char **argv);
// Whether drawing reaches a window: it was opened and the connection still works.
int screen_open();
void clear_rows(int first, int last);  // rows in either order
void clear_rows_below(int row);
void draw_text(int row, int col, const char *text, int length, TextAttr attr);
// Inverts the cell-cursor box at a text row and column, width characters wide;
// inverting it again restores what was there.
void invert_box(int row, int col, int width);
void screen_bell(int percent);
void screen_flush();
// In a forked child before exec: lets go of the connection without closing it for
// the parent.
void screen_forget_in_child();

// --- the terminal the program was started from ---
// A child (the shell escape, a pipe, the pager) or a dialogue on the standard
// streams is to use the terminal: a screen drawn on it hands it over as it was
// before the program started, until screen_take_terminal draws the screen again.
// Keys read meanwhile come from the terminal as it is. The X window keeps showing.
void screen_give_terminal();
void screen_take_terminal();
// The process ends without its exit handlers (a fault, an abort): gives the terminal
// back as it was found, with async-signal-safe calls only.
void screen_release();

// --- events ---

enum WindowEventKind {
  EVENT_KEY,     // key: the key code (KEY_NONE when it gives none); has_char
  EVENT_BUTTON,  // button, the pointer position
  EVENT_MOTION,  // the pointer position
  EVENT_RESIZE,  // the window's new size: cols, lines (as screen_cols, screen_lines)
  EVENT_EXPOSE,  // part of a window must be drawn again; last: no more parts follow
  EVENT_CLOSE,   // the window manager asks to close a window
  EVENT_SIGNAL,  // a signal was noted (the read end of the signal pipe is readable)
  EVENT_PASTE,   // the user pasted text into the main window (a terminal's paste);
                 // window_paste_text(SELECTION_CLIPBOARD) brings that text
};
enum WindowId { WINDOW_MAIN, WINDOW_GRAPH };

struct WindowEvent {
  WindowEventKind kind;
  WindowId window;
  int key;       // EVENT_KEY: the key code
  int has_char;  // EVENT_KEY: the key produced characters (key is the first one)
  char text[8];  // EVENT_KEY: the character typed, UTF-8 (text_len bytes, not ended)
  int text_len;
  int button;    // EVENT_BUTTON: 1, 2, 3 ...
  int x, y;      // EVENT_BUTTON, EVENT_MOTION: pixels in the window
  // EVENT_BUTTON, EVENT_MOTION: the text cell hit. A pixel on the edge between two
  // columns counts to the left one; rows are counted from the top of the cell-cursor
  // box, 3 pixels into each row. Both are -1 above or left of the first.
  int row, col;
  int last;        // EVENT_EXPOSE
  int cols, lines;  // EVENT_RESIZE
};

// Key codes besides plain characters (bytes above 127 come back negative).
enum {
  KEY_LEFT = 2,    // ^B
  KEY_RIGHT = 6,   // ^F
  KEY_DOWN = 14,   // ^N
  KEY_UP = 16,     // ^P
  KEY_HOME = 0xff50,
  KEY_PRIOR = 0xff55,  // Page Up
  KEY_NEXT = 0xff56,   // Page Down
  KEY_END = 0xff57,
  KEY_BEGIN = 0xff58,
  KEY_NONE = -1000,  // the key gives nothing the key reader returns
};

// Blocks until the next event of either window. While none is queued it watches
// wake_fd as well (when >= 0) and reports EVENT_SIGNAL once that is readable, without
// reading it. Acts on nothing it reads.
WindowEvent window_next_event(int wake_fd);

// --- the selections: CLIPBOARD and PRIMARY ---

enum SelectionId { SELECTION_CLIPBOARD, SELECTION_PRIMARY };
// Why window_paste_text brought nothing.
enum { PASTE_OK, PASTE_NO_OWNER, PASTE_NO_TEXT, PASTE_NO_ANSWER, PASTE_TOO_BIG };

// Makes the main window own both selections with a copy of text[0..length): other
// programs' requests are answered inside window_next_event (and inside
// window_paste_text) until another program takes a selection over. 0 when the X
// server would not give them.
int window_own_selection(const char *text, size_t length);
// Asks the owner of the selection for its text as UTF-8 (else as ISO 8859-1 STRING,
// made UTF-8) and waits for it, answering requests meanwhile; every other event
// that arrives is kept for window_next_event.
// The text is a new NUL-terminated buffer from zarnxmalloc (freed with zarnxfree),
// *length its length; null when there is none, *why says why.
char *window_paste_text(SelectionId which, size_t *length, int *why);

// --- the graph window (one at a time) ---

// Opens the 650 x 550 graph window titled title; ends the program with fail_message
// when its attributes cannot be read.
void graph_window_open(const char *title, const char *fail_message);
void graph_window_close();

// Drawing in the graph window, white on black with the font. A pattern is one of the
// 20 fill patterns (graph_pie_stipples), 1-based.
struct GraphPoint {
  short dx, dy;
};
void graph_draw_string(int x, int y, const char *text, int length);
int graph_text_width(const char *text, int length);
void graph_line(int x1, int y1, int x2, int y2);
// Lines through n points: the first absolute, each further one relative to the last.
void graph_polyline(const GraphPoint *points, int n);
void graph_rectangle(int x, int y, int width, int height);  // the outline
void graph_clear_box(int x, int y, int width, int height);
void graph_fill_box(int x, int y, int width, int height, int pattern);
// Arcs of the ellipse in the box, angles in 64ths of a degree.
void graph_arc(int x, int y, int width, int height, int angle1, int angle2);
void graph_fill_arc(int x, int y, int width, int height, int angle1, int angle2, int pattern);

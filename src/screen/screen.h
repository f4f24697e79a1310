// The window program's own interfaces: the X11 character screen, the key reader,
// the sheet display's view state, start-up and the ways out of the process.
// Only window-side files include this header.
#pragma once
#include <X11/Xlib.h>

// --- the character screen (char_screen.cpp) ---
// Text rows: 0 top line, 1 message line, 2 blank, 3 column header, 4.. sheet rows.
// Text columns 0-3 of a sheet row hold its number. screen_lines/screen_cols are in
// sheet/sheet.h because the engine sizes the table from them.
extern Display *display;           // opened once by open_screen, never closed
extern Window main_window;
extern XFontStruct *font;          // the loaded font
extern const char *font_name;      // from -fn; null means "9x15"
extern GC normal_gc, inverse_gc;   // black on white, white on black, with the font
extern GC xor_gc;                  // filling with it inverts the pixels, again restores them
extern int char_width, char_height;  // pixels of one character cell
extern unsigned long black_pixel, white_pixel;
extern Atom wm_protocols, wm_delete_window;
extern int screen_lost;            // the X connection broke: drawing does nothing any more
// Set by the first Expose: drawing before it is not seen, so the title waits for it.
extern int screen_exposed;

// The fixed banner used as window title and icon name.
extern const char *const window_banner;

void open_screen(int argc, char **argv);  // exits with status 1 on failure
void resize_screen(XEvent *event);        // ConfigureNotify: new screen_lines, screen_cols
void clear_rows(int first, int last);     // rows in either order
void clear_rows_below(int row);
void draw_text(int row, int col, const char *text, int length, GC gc);
void screen_bell(int percent);
void screen_flush();
// Inverts the cell-cursor box at a text row and column, width characters wide.
void invert_box(int row, int col, int width);

// Key codes of get_key besides plain characters (bytes above 127 come back negative).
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
  KEY_NONE = -1000,  // translate_key: the key produces nothing to return
};

// --- the key reader (keys.cpp) ---
// Returns the next key; redraws on exposure, moves the cursor on a click, opens the
// main menu on button 3 ('q' when its Quit was chosen), runs the quit path when the
// window manager closes the window, and the emergency save of a noted signal.
int get_key();
// Serves the window's events (no key presses) until it has been exposed, so that
// what follows can be seen and answered.
void wait_for_exposure();
// The key code of a key press, or KEY_NONE when it produces nothing get_key returns.
int translate_key(XKeyEvent *event);
// Waits for the next X event like XNextEvent, serving noted signals meanwhile and
// running the quit path when the window manager closes the window. Event loops other
// than get_key's should use it so both are answered while they wait.
void wait_for_event(XEvent *event);
// The same, leaving the event in the queue (XPeekEvent).
void peek_event(XEvent *event);
// The walk from a pointer position to a cell: moves the cursor there.
void click_to_cell(int x, int y);
// Handles a ClientMessage: WM_DELETE_WINDOW runs the quit path.
void window_client_message(XEvent *event);

// --- the command loop and menus (built elsewhere) ---
// Runs the command loop until loop_running is 0.
void main_loop();
void main_menu();

// --- the sheet display (display*.cpp) ---
extern int top_row, left_col;        // first sheet row and column of the view
extern int rows_shown, cols_shown;   // rows / columns (hidden ones included) fitted last
extern char title_text[100];         // start-up title, shown once then emptied

// --- start-up and shutdown (startup.cpp, shutdown.cpp) ---
// check_modified (files/files.h) asks about unsaved changes.
void emergency_save();
// The quit path: exits with status 0 when check_modified lets it, else returns.
void quit_program();
void install_signal_handlers();
// Writes the emergency file (ZARN.SAVE or ZARN.SAVE.N, home, then /tmp) without any
// dialogue when the sheet has unsaved changes, naming it on standard error; 0 when
// saved or nothing needed saving.
int save_without_dialogue();
// Around the emergency question: a deadline after which a noted SIGALRM saves the
// emergency file without the answer (signals.cpp).
void emergency_question_begin();
void emergency_question_end();
// The read end of the self-pipe the signal handlers write their signal number to.
extern int signal_pipe_fd;
// Runs what a noted signal asks for (the emergency save and exit); call from an event
// loop when signal_pipe_fd is readable.
void serve_noted_signals();

// The session's side of the main window: the view state of the sheet display, the
// key reader and the event waits every dialogue uses. The window itself is behind
// session/window.h.
#pragma once
#include "session/window.h"

// --- the sheet display (display*.cpp) ---
extern int top_row, left_col;        // first sheet row and column of the view
extern int rows_shown, cols_shown;   // rows / columns (hidden ones included) fitted last
// Text columns of the row-number margin: 4, or one more than the digits of the largest
// row number on the screen when that is more. The columns, the cursor box and clicks
// start after it.
extern int row_margin;
// Titles as the layout applies them (title_rows, title_cols of session.h, cut so that
// one row and one column of the rest still fit): rows 0 .. view_title_rows - 1 and
// columns A .. view_title_cols - 1 are shown before the part that scrolls, which
// starts at top_row >= view_title_rows and left_col >= view_title_cols.
extern int view_title_rows, view_title_cols;
extern int view_title_lines;  // screen rows the title rows take (hidden ones take none)
// The sheet rows and columns in the order the screen shows them: titles, then the
// scrolled part (which ends after rows_shown rows, cols_shown columns).
inline int view_first_row() { return view_title_rows > 0 ? 0 : top_row; }
inline int view_next_row(int row) { return row + 1 == view_title_rows ? top_row : row + 1; }
inline int view_first_col() { return view_title_cols > 0 ? 0 : left_col; }
inline int view_next_col(int col) { return col + 1 == view_title_cols ? left_col : col + 1; }
extern char title_text[100];         // start-up title, shown once then emptied
// The start-up title: the program's name and version and how to get help.
void title_set_start(const char *program);
// Set by the first exposure: drawing before it is not seen, so the title waits for it.
extern int screen_exposed;

// --- a line scrolled sideways (top_line_scroll.cpp) ---
// Draws text[0..length) in the columns col .. col + width - 1 of the text row, scrolled
// sideways so that the character at byte offset at (< length) shows; a side that is
// cut shows "<" or ">" in its column. With cursor, that character is drawn inverse
// (with the one before it when it is a combining mark). Draws nothing outside the band.
void scrolled_line_draw(int row, int col, int width, const char *text, int length, int at,
                        int cursor);

// --- events (events.cpp) ---
// The next event, a noted signal served first (the emergency save and exit).
WindowEvent read_event();
// Puts an event back: the next read_event returns it.
void keep_event(const WindowEvent *event);
// As read_event, and the window manager's close of the main window runs the quit path
// (which returns when the user stays): every dialogue waits with it.
WindowEvent wait_event();
// Applies a resize to screen_lines and screen_cols.
void resize_screen(const WindowEvent *event);
// Serves an exposure (the redraw) or a resize; 1 when the event was one of them.
int serve_screen_event(const WindowEvent *event);
// Serves the window's events (no key presses) until it has been exposed, so that
// what follows can be seen and answered.
void wait_for_exposure();
// The next key press, exposures and resizes served and clicks passed over: the
// "Press RETURN" waits of the session.
int wait_key();

// --- the message line (messages.cpp) ---
// The command loop has let the message line go (message_shown 0): a note shown
// before no longer has a later message appended to it.
void message_note_forget();
// While on, a message shown over a standing note is appended to it ("Redid: delete
// 1 row; Still changing after 9 iterations") instead of replacing it.
void message_keep_note(int on);

// The X side of the window, shared by the files of src/x11 only: the connection,
// the main window, the font and the graphics contexts. Nothing outside src/x11
// includes an X header.
#pragma once
#include <X11/Xlib.h>
#include "x11/x11.h"

extern Display *display;           // opened once by x11_open_screen, never closed
extern Window main_window;
extern XFontStruct *font;          // the core cell font; null when the cell font is drawn by Xft
extern GC normal_gc, inverse_gc;   // black on white, white on black, with the font
extern GC xor_gc;                  // filling with it inverts the pixels, again restores them
extern unsigned long black_pixel, white_pixel;
extern Atom wm_protocols, wm_delete_window;

extern Window graph_window;  // the one graph window while a plot is up, else 0
extern Atom graph_wm_delete; // the graph window's close request

// --- x11_selection.cpp ---
extern Time event_time;  // of the last key or button press: the selections' timestamp
// Serves an event of the selections (a request, a lost selection, a requestor's
// property deleted); true when it is not passed on as a window event.
bool selection_event(XEvent *event);
// An event kept while a paste waited, oldest first; false when none is left.
bool selection_kept_event(XEvent *out);

// --- the cell font (x11_font.cpp) ---
// Loads the font named by -fn (a core font, else a fontconfig pattern for Xft) or the
// default, and sets char_width and char_height from its metrics; false, with nothing
// changed, when no font answers to the name.
bool font_open(const char *name);

// --- text (x11_text.cpp, and x11_xft_text.cpp for an Xft font) ---
extern int font_is_unicode;  // the core font has ISO 10646 glyphs (two-byte indexes)
// Draws UTF-8 text with its first column at pixel x, baseline y: with gc's colours,
// each glyph on its background box (normal_gc or inverse_gc).
void text_draw(Drawable where, GC gc, int x, int y, const char *text, int length);
// Pixels of the text's display columns.
int text_width(const char *text, int length);
// The baseline of text row row in the main window.
int text_row_baseline(int row);
// Sends the main window's text that waits to be drawn (an Xft font's glyphs are
// sent together): before any other drawing there and before the program waits.
void text_flush();
// An Xft font draws on an XftDraw of each window: the graph window lets its own go
// before the window is destroyed.
void xft_text_draw(Drawable where, bool inverse, int x, int y, const char *text, int length);
void xft_text_flush();
void xft_release_drawable(Drawable where);
// What the main window's cells show, for an Xft font to skip backgrounds already
// there: text rows first..last cleared (last -1: to the bottom), cells inverted.
void xft_rows_cleared(int first, int last);
void xft_cells_drawn(int row, int col, int cols);
// Another font takes over: the waiting glyphs are sent, what the cells show is
// forgotten.
void xft_text_forget();

// --- the input method (x11_events.cpp) ---
extern XIM input_method;    // null when Xlib has none for a UTF-8 locale
extern XIC input_context;   // the main window's; null without input method
void events_open_input();   // after the main window exists

// The X side of the window, shared by the files of src/x11 only: the connection,
// the main window, the font and the graphics contexts. Nothing outside src/x11
// includes an X header.
#pragma once
#include <X11/Xlib.h>
#include "x11/x11.h"

extern Display *display;           // opened once by x11_open_screen, never closed
extern Window main_window;
extern XFontStruct *font;          // the loaded font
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

// --- text (x11_text.cpp) ---
extern int font_is_unicode;  // the font has ISO 10646 glyphs (two-byte indexes)
// Draws UTF-8 text with its first column at pixel x, baseline y.
void text_draw(Drawable where, GC gc, int x, int y, const char *text, int length);
// Pixels of the text's display columns.
int text_width(const char *text, int length);

// --- the input method (x11_events.cpp) ---
extern XIM input_method;    // null when Xlib has none for a UTF-8 locale
extern XIC input_context;   // the main window's; null without input method
void events_open_input();   // after the main window exists

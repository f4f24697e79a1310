// A fake of session/window.h for the window tests: a text grid with attributes that
// the display, the messages and the menus draw into, a queue of events the key
// reader takes, and the graph primitives recorded as text. Also stand-ins for the
// program's ways out (session/program.h). Start with fake_window_reset.
#pragma once
#include <deque>
#include <string>
#include <vector>
#include "session/window.h"

struct FakeWindow {
  std::vector<std::string> text;         // one string per text row, screen_cols wide
                                         // ('?' for a character beyond ASCII)
  std::vector<std::vector<std::string>> chars;  // per row and column: its UTF-8 (with
                                                // marks; "" for a wide one's second)
  std::vector<std::vector<bool>> inverse;  // drawn white on black
  std::vector<std::vector<bool>> box;      // inverted by invert_box (an XOR layer)
  std::deque<WindowEvent> events;        // what window_next_event returns next
  std::vector<std::string> graph;        // graph primitives since the window opened
  std::vector<std::string> flushed_top;  // row 0 at each screen_flush (prompts between keys)
  std::vector<std::string> flushed_top_utf8;  // the same in UTF-8 (fake_row_utf8)
  int bells = 0;
  int quits = 0;          // calls of quit_program (which never exits here)
  int graph_opens = 0;
  bool graph_is_open = false;
  // The selections: what window_own_selection was given (and how often), what
  // window_paste_text brings for CLIPBOARD and PRIMARY (or why nothing, when
  // paste_why is not PASTE_OK), and the selections asked for.
  std::string owned_text;
  int owns = 0;
  std::string offered[2];
  int paste_why = PASTE_OK;
  std::vector<SelectionId> pastes;
};
extern FakeWindow fake_window;
// What program_output_is_terminal and program_input_is_terminal say, kept across
// fake_window_reset: false, as for a program started from a desktop menu.
extern bool fake_output_terminal, fake_input_terminal;

// Thrown by window_next_event when no event is queued: the code under test waits for
// one more, so the test has seen everything it queued.
struct FakeWindowIdle {};

// An empty cols x (lines + 1) grid, screen_cols and screen_lines set, no events; the
// 9x15 font's cell size.
void fake_window_reset(int cols = 80, int lines = 25);

// --- queueing events ---
void fake_keys(const std::string &keys);  // each byte a key with its character
void fake_key(int key, bool has_char);    // e.g. KEY_HOME without a character
// Each character of the UTF-8 text one key with its text, as the input method gives
// it: the key code is the ISO 8859-1 one where there is one, else the first byte.
void fake_type(const std::string &utf8);
void fake_click(int text_row, int text_col, int button = 1);
void fake_motion(int x, int y);           // pixels
void fake_expose();
void fake_close();                        // the window manager closes the main window
// Runs the command loop until every queued event is taken (or the loop ends).
void fake_run_loop();

// --- reading the grid ---
// Row text with trailing blanks cut.
std::string fake_row(int row);
// The same in UTF-8, by columns as drawn.
std::string fake_row_utf8(int row);
// Whether the cell shows white on black (its attribute, inverted by the box layer).
bool fake_inverse_at(int row, int col);
// The row as '#' for cells shown inverse and '.' for others, trailing '.' cut.
std::string fake_inverse_row(int row);

// The end-to-end harness: runs the real window program in its own Xvfb, types and
// clicks with XTest, and reads the window back as text by matching each character
// cell against the glyphs of the same font. Start with E2eSession.
//
//   E2eSession s({"budget.plx"});          // files are looked up in the session's folder
//   s.type("j");                            // keys; "\n" RETURN, "\t" TAB, "\x1b" ESC
//   EXPECT_EQ(s.row_text(0), "A1 (10 2 0) []");
//
// The harness reads with the font named by E2E_FONT (9x15 when unset; the program
// must get the same by -fn): a core font, or a fontconfig pattern whose glyphs it
// renders with Xft. Changing E2E_FONT between sessions renders the glyphs anew.
//
// A failing test leaves a PNG (or PPM) of the window in build/e2e-failures/.
#pragma once
#include <sys/types.h>
#include <string>
#include <vector>

// What one read of the window shows.
struct E2eScreen {
  int cols = 0, rows = 0;
  std::vector<std::string> text;          // one string per text row, cols characters
                                          // ('?' for a glyph beyond ASCII)
  std::vector<std::string> utf8;          // the rows in UTF-8, with the harness's few
                                          // glyphs beyond ASCII (e2e_decode.cpp)
  std::vector<std::vector<bool>> inverse; // per row and column: drawn white on black
};

struct E2eSession {
  // Starts the program with args (after the program name) in a fresh folder with a
  // temporary HOME, waits for its window and for it to be idle. files: name, content
  // ("home/NAME" goes into the HOME folder). home_folder, when given, is HOME instead
  // (another session's, to share it); memory_limit_mb, when not 0, bounds the
  // program's address space.
  explicit E2eSession(std::vector<std::string> args = {},
                      std::vector<std::pair<std::string, std::string>> files = {},
                      bool wait_window = true, std::string home_folder = "",
                      long memory_limit_mb = 0);
  ~E2eSession();
  E2eSession(const E2eSession &) = delete;
  E2eSession &operator=(const E2eSession &) = delete;

  // --- input (each waits for idleness afterwards) ---
  void type(const std::string &keys);
  void key(const char *keysym_name, bool control = false, bool shift = false);
  void ctrl(char letter);  // ^letter
  void click(int text_col, int text_row, int button = 1);
  void move_pointer(int text_col, int text_row);
  void resize(int cols, int lines);
  void close_window();  // WM_DELETE_WINDOW from the window manager
  void expose();        // clears the window and sends it an exposure, as a window manager may
  void signal(int signo);
  void focus();  // the keyboard to this window again (after another session's)

  // --- reading the window ---
  const E2eScreen &read();        // reads the window now
  std::string row_text(int row);  // as last read after idleness, trailing blanks cut
  bool inverse_at(int row, int col);
  std::string dump();             // every row, for failure messages
  // The first sheet cell (text row, column) drawn inverted by the cell cursor.
  bool find_cursor(int *row, int *col);
  // Waits until row shows text (trailing blanks cut), at most timeout_ms.
  bool wait_row(int row, const std::string &text, int timeout_ms = 3000);
  bool wait_idle(int timeout_ms = 3000);
  void save_image(const std::string &path);

  // --- the process ---
  bool running();
  // Waits for the program to end: its exit status, 128+signal, or -1 on timeout.
  int wait_exit(int timeout_ms = 3000);
  std::string stdout_text();
  std::string stderr_text();
  std::string folder;  // the working folder (also HOME unless home is set apart)
  std::string home;
  std::string file_text(const std::string &path);  // relative to folder
  bool file_exists(const std::string &path);

  pid_t pid = -1;
  unsigned long window = 0;
  int status = -1;
  E2eScreen screen;
};

// Runs the program with args without a window check (usage and option errors):
// returns the exit status; out and err receive its standard streams.
int e2e_run_command(const std::vector<std::string> &args, std::string *out, std::string *err,
                    bool with_display = true);

// The window that owns the selection (e.g. "CLIPBOARD") on the harness's server,
// 0 for none.
unsigned long e2e_selection_owner(const char *selection);
// Waits until the selection has an owner other than `before` (another program
// started to offer text has taken it), at most timeout_ms.
bool e2e_wait_selection_owner(const char *selection, unsigned long before, int timeout_ms = 3000);

// The text of cols cells read from any window of the program (a graph's, say), the
// first cell's left edge at pixel x and the text's baseline at pixel baseline, in
// either polarity: UTF-8, "?" for a cell the harness cannot read.
std::string e2e_read_text(unsigned long window, int x, int baseline, int cols);

// The harness's X server display name (":N"), started on first use.
const char *e2e_display_name();
// Stops the harness's X server (the next use starts a new one): a server gone away.
void e2e_stop_xserver();

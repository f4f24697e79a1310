// E2eSession: one run of the window program under the harness's Xvfb, with input by
// XTest, reads of its window, idleness waits, and a picture kept when a test failed.
#include <gtest/gtest.h>  // before Xlib, whose None macro it would trip over
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include "e2e_internal.h"
#include "plexa_version.h"

#ifndef PLEXA_BINARY
// Runs the program as a child process in a temporary folder and drives it through the X server.
// The constructor forks, finds the window that was not there before and focuses it; input methods
// send events and then call wait_idle, which refreshes screen until the window stops changing.
// row_text, inverse_at, find_cursor and dump look at that stored screen and read nothing
// themselves. running() collects the exit status, and the destructor asks it whether there is
// still a process to kill before deleting the folder.
#define PLEXA_BINARY "plexa"
#endif

static const char *const banner = " Plexa v" PLEXA_VERSION;

static void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

static long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

static std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// --- starting the program ---

[[noreturn]] static void exec_program(const std::vector<std::string> &args, const std::string &dir,
                                      const std::string &home, bool with_display,
                                      long memory_limit_mb = 0) {
  if (chdir(dir.c_str()) < 0)
    _exit(126);
  int in = open("/dev/null", O_RDONLY);
  int out = open((dir + "/.stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = open((dir + "/.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // the abort of SIGQUIT leaves no core behind
  // The shift turns megabytes into bytes: 512 becomes 536870912. With 0 the inherited limit stays.
  if (memory_limit_mb > 0) {
    rlimit memory{rlim_t(memory_limit_mb) << 20, rlim_t(memory_limit_mb) << 20};
    setrlimit(RLIMIT_AS, &memory);
  }
  setenv("HOME", home.c_str(), 1);
  setenv("TZ", "UTC", 1);
  if (with_display)
    setenv("DISPLAY", e2e_display_name(), 1);
  else
    unsetenv("DISPLAY");
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(PLEXA_BINARY));
  for (const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  execv(PLEXA_BINARY, argv.data());
  // Reached only when execv fails. _exit, unlike exit, skips the exit handlers and buffered output
  // the child copied from the test process.
  _exit(127);
}

static std::string make_folder() {
  // An array, not a pointer to a literal, because mkdtemp writes the final name over the X's.
  char name[] = "/tmp/plexa-e2e-XXXXXX";
  if (!mkdtemp(name))
    e2e_abort("mkdtemp failed");
  return name;
}

// Waits for a child with a bound: its status (128+signal when killed), -1 on timeout.
static int wait_child(pid_t pid, int timeout_ms) {
  long long end = now_ms() + timeout_ms;
  for (;;) {
    int status;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0 || now_ms() > end)
      return -1;
    sleep_ms(5);
  }
}

int e2e_run_command(const std::vector<std::string> &args, std::string *out, std::string *err,
                    bool with_display) {
  std::string dir = make_folder();
  // Called before the fork so that a server started on first use is started by this process; the
  // child then only asks for its name.
  if (with_display)
    e2e_display_name();
  pid_t pid = fork();
  if (pid == 0)
    exec_program(args, dir, dir, with_display);
  int status = wait_child(pid, 5000);
  if (status < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  *out = read_file(dir + "/.stdout");
  *err = read_file(dir + "/.stderr");
  // Both streams are files in this folder, so it can go only after they have been read.
  std::filesystem::remove_all(dir);
  return status;
}

// --- finding the window ---

static bool is_program_window(Display *dpy, Window w) {
  char *name = nullptr;
  bool match = XFetchName(dpy, w, &name) && name && strcmp(name, banner) == 0;
  if (name)
    XFree(name);
  XWindowAttributes attributes;
  return match && XGetWindowAttributes(dpy, w, &attributes) && attributes.map_state == IsViewable;
}

// Looks only at the direct children of the root window, not at windows nested deeper.
static std::set<Window> program_windows() {
  Display *dpy = e2e_connection();
  std::set<Window> found;
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n; i++)
      if (is_program_window(dpy, children[i]))
        found.insert(children[i]);
    if (children)
      XFree(children);
  }
  return found;
}

// Process state letter from /proc (S sleeping, R running ...), 0 when gone.
static char process_state(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The program name stands in parentheses and may itself hold spaces or a ')', so the last ')' is
  // the one that ends it. The state follows one space later: in "12 (a) b) S 1" this finds S.
  size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

E2eSession::E2eSession(std::vector<std::string> args,
                       std::vector<std::pair<std::string, std::string>> files, bool wait_window,
                       std::string home_folder, long memory_limit_mb) {
  folder = make_folder();
  home = home_folder.empty() ? folder + "/home" : home_folder;
  bool home_is_file = false;  // a file named "home" makes HOME unusable
  for (auto &file : files)
    home_is_file = home_is_file || file.first == "home";
  // Made before the files are written, so that an entry "home/NAME" has a folder to go into.
  if (!home_is_file)
    mkdir((folder + "/home").c_str(), 0755);
  for (auto &[name, content] : files)
    std::ofstream(folder + "/" + name, std::ios::binary) << content;
  // Taken before the fork: windows of other sessions still running carry the same title, and only
  // the difference tells which one is new.
  std::set<Window> before = program_windows();
  pid = fork();
  if (pid == 0)
    exec_program(args, folder, home, true, memory_limit_mb);
  // window stays 0 here, so read() leaves the screen empty.
  if (!wait_window)
    return;
  long long end = now_ms() + 10000;
  // Ends early when the program exits, so a start that fails at once does not cost the full ten
  // seconds.
  while (!window && now_ms() < end && running()) {
    for (Window w : program_windows())
      if (!before.count(w))
        window = w;
    if (!window)
      sleep_ms(10);
  }
  if (!window) {
    ADD_FAILURE() << "the program's window did not appear; stderr: " << stderr_text();
    return;
  }
  // Fake key events go to whichever window has the focus, so it is set before any key is sent.
  XSetInputFocus(e2e_connection(), window, RevertToPointerRoot, CurrentTime);
  XSync(e2e_connection(), False);
  wait_idle();
}

E2eSession::~E2eSession() {
  std::string err = stderr_text();
  // Checked before HasFailure below, so that a sanitizer report also counts as a failure of this
  // test.
  if (err.find("AddressSanitizer") != std::string::npos ||
      err.find("runtime error:") != std::string::npos)
    ADD_FAILURE() << "the program reported a sanitizer error:\n" << err;
  const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
  if (window && info && testing::Test::HasFailure() && running()) {
    const char *dir = getenv("E2E_FAILURE_DIR") ? getenv("E2E_FAILURE_DIR") : "e2e-failures";
    std::filesystem::create_directories(dir);
    std::string base = std::string(dir) + "/" + info->test_suite_name() + "." + info->name();
    // Names of parameterized tests contain slashes, which would point into folders that do not
    // exist. Only those after the one that ends dir are replaced: with dir "out", "out/A/B.C/0"
    // becomes "out/A_B.C_0".
    for (char &c : base)
      if (c == '/' && &c > base.c_str() + strlen(dir))
        c = '_';
    std::string written = e2e_write_image(window, base);
    fprintf(stderr, "e2e: picture of the window in %s\n%s", written.c_str(), dump().c_str());
  }
  if (running()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  std::filesystem::remove_all(folder);
}

// --- the process ---

bool E2eSession::running() {
  // Once the child has been reaped its pid means nothing to us any more, so the stored status
  // answers from then on and waitpid is not called again.
  if (pid <= 0 || status >= 0)
    return false;
  int st;
  pid_t r = waitpid(pid, &st, WNOHANG);
  if (r == pid) {
    status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return false;
  }
  return r == 0;
}

int E2eSession::wait_exit(int timeout_ms) {
  long long end = now_ms() + timeout_ms;
  while (running() && now_ms() < end)
    sleep_ms(5);
  return running() ? -1 : status;
}

std::string E2eSession::stdout_text() { return read_file(folder + "/.stdout"); }
std::string E2eSession::stderr_text() { return read_file(folder + "/.stderr"); }
std::string E2eSession::file_text(const std::string &path) { return read_file(folder + "/" + path); }
bool E2eSession::file_exists(const std::string &path) {
  return std::filesystem::exists(folder + "/" + path);
}

void E2eSession::signal(int signo) {
  if (running())
    kill(pid, signo);
  // Time for the signal to take effect; a window that has not reacted yet would look idle.
  sleep_ms(30);
  wait_idle();
}

// --- reading ---

const E2eScreen &E2eSession::read() {
  if (window && running()) {
    XSync(e2e_connection(), False);
    e2e_decode_window(window, &screen);
  }
  return screen;
}

static bool same_screen(const E2eScreen &a, const E2eScreen &b) {
  return a.text == b.text && a.inverse == b.inverse;
}

// Idle means two reads in a row that show the same text and inverse flags, with the process
// sleeping at the second, so the quickest answer takes about 40 ms. An ended program counts as
// idle too; false means it was still busy at the timeout.
bool E2eSession::wait_idle(int timeout_ms) {
  long long end = now_ms() + timeout_ms;
  sleep_ms(15);
  // A copy, since read() returns a reference to the member that the next read overwrites.
  E2eScreen last = read();
  while (now_ms() < end && running()) {
    sleep_ms(25);
    const E2eScreen &now = read();
    if (same_screen(now, last) && process_state(pid) == 'S')
      return true;
    last = now;
  }
  return !running();
}

// Reads at least once, even with a timeout of 0, and gives up early when the program has ended.
bool E2eSession::wait_row(int row, const std::string &text, int timeout_ms) {
  long long end = now_ms() + timeout_ms;
  for (;;) {
    read();
    if (row_text(row) == text)
      return true;
    if (now_ms() > end || !running())
      return false;
    sleep_ms(20);
  }
}

unsigned long e2e_selection_owner(const char *selection) {
  Display *dpy = e2e_connection();
  return XGetSelectionOwner(dpy, XInternAtom(dpy, selection, False));
}

bool e2e_wait_selection_owner(const char *selection, unsigned long before, int timeout_ms) {
  long long end = now_ms() + timeout_ms;
  for (;;) {
    unsigned long owner = e2e_selection_owner(selection);
    // Passing 0 as before accepts any owner.
    if (owner != 0 && owner != before)
      return true;
    if (now_ms() > end)
      return false;
    sleep_ms(5);
  }
}

std::string E2eSession::row_text(int row) {
  if (row < 0 || row >= screen.rows)
    return "";
  std::string text = screen.text[row];
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

bool E2eSession::inverse_at(int row, int col) {
  return row >= 0 && row < screen.rows && col >= 0 && col < screen.cols && screen.inverse[row][col];
}

// The row-number margin is as wide as the shortest run of inverse text that
// starts a sheet row (4, or more for long row numbers): on the cursor's row the
// box joins it when the cursor is in the first column shown.
bool E2eSession::find_cursor(int *row, int *col) {
  // Starts at the full width as "none found"; a row that is inverse all across never lowers it.
  // Runs of 4, 13 and 4 give 4, the 13 being the cursor's row with its box joined on.
  int margin = screen.cols;
  for (int r = 4; r < screen.rows; r++) {
    int n = 0;
    while (n < screen.cols && screen.inverse[r][n])
      n++;
    if (n > 0 && n < margin)
      margin = n;
  }
  // No row began with inverse text, so the usual width is assumed.
  if (margin == screen.cols)
    margin = 4;
  // Scans row by row from the left, so the result is the top left cell of the box. The first four
  // text rows are skipped, as above; row and col stay untouched when nothing is found.
  for (int r = 4; r < screen.rows; r++)
    for (int c = margin; c < screen.cols; c++)
      if (screen.inverse[r][c]) {
        *row = r;
        *col = c;
        return true;
      }
  return false;
}

std::string E2eSession::dump() {
  std::string all;
  for (int r = 0; r < screen.rows; r++) {
    char number[16];
    snprintf(number, sizeof number, "%2d|", r);
    all += number + screen.text[r] + "|\n";
  }
  return all;
}

// path comes without an extension: e2e_write_image adds .png or .ppm.
void E2eSession::save_image(const std::string &path) {
  if (window)
    e2e_write_image(window, path);
}

// --- input ---

static void press(KeyCode code, bool down) {
  XTestFakeKeyEvent(e2e_connection(), code, down, CurrentTime);
}

static void send_keysym(KeySym sym, bool control, bool shift) {
  Display *dpy = e2e_connection();
  KeyCode code = XKeysymToKeycode(dpy, sym);
  // No key of the server's keyboard map gives this symbol, so nothing is sent.
  if (!code)
    return;
  // A symbol found only on the shifted level needs Shift held: for 'A' the key gives 'a' plain and
  // 'A' shifted, so callers need not ask for it.
  if (XkbKeycodeToKeysym(dpy, code, 0, 0) != sym && XkbKeycodeToKeysym(dpy, code, 0, 1) == sym)
    shift = true;
  KeyCode ctrl_code = XKeysymToKeycode(dpy, XK_Control_L);
  KeyCode shift_code = XKeysymToKeycode(dpy, XK_Shift_L);
  // Modifiers go down before the key and come up after it, in reverse order, so none stays held
  // for the next key.
  if (control)
    press(ctrl_code, true);
  if (shift)
    press(shift_code, true);
  press(code, true);
  press(code, false);
  if (shift)
    press(shift_code, false);
  if (control)
    press(ctrl_code, false);
  XSync(dpy, False);
}

static void send_char(unsigned char c) {
  switch (c) {
  case '\n': case '\r': send_keysym(XK_Return, false, false); return;
  case '\t': send_keysym(XK_Tab, false, false); return;
  case 27: send_keysym(XK_Escape, false, false); return;
  case 8: send_keysym(XK_BackSpace, false, false); return;
  case 127: send_keysym(XK_Delete, false, false); return;
  default: break;
  }
  // Code 1 gives ^A and 3 gives ^C. From the space upwards, printable Latin-1 codes equal their
  // keysyms, so c is passed as it is.
  if (c < 32)
    send_keysym(XK_a + (c - 1), true, false);
  else
    send_keysym(c, false, false);
}

void E2eSession::focus() {
  XSetInputFocus(e2e_connection(), window, RevertToPointerRoot, CurrentTime);
  XSync(e2e_connection(), False);
  wait_idle();
}

// Waits once after the last key, not between keys, so the program may find several of them queued.
void E2eSession::type(const std::string &keys) {
  for (unsigned char c : keys)
    send_char(c);
  wait_idle();
}

void E2eSession::key(const char *keysym_name, bool control, bool shift) {
  send_keysym(XStringToKeysym(keysym_name), control, shift);
  wait_idle();
}

void E2eSession::ctrl(char letter) {
  // Upper and lower case letters send the same key, without Shift.
  send_keysym(XK_a + (tolower(letter) - 'a'), true, false);
  wait_idle();
}

// Moves the pointer to the middle of a character cell of the window.
static void pointer_to(Window window, int text_col, int text_row) {
  Display *dpy = e2e_connection();
  int cw, ch;
  e2e_cell_size(&cw, &ch);
  int x, y;
  Window child;
  // XTest moves in root coordinates, so the point inside the window is translated first. With 9x15
  // cells, column 2 and row 3 give x = 18 + 4 = 22 and y = 45 + 7 + 3 = 55 in the window.
  XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), text_col * cw + cw / 2,
                        text_row * ch + ch / 2 + 3, &x, &y, &child);
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
}

void E2eSession::move_pointer(int text_col, int text_row) {
  pointer_to(window, text_col, text_row);
  XSync(e2e_connection(), False);
  wait_idle();
}

void E2eSession::click(int text_col, int text_row, int button) {
  Display *dpy = e2e_connection();
  pointer_to(window, text_col, text_row);
  // Press and release follow the motion on the same connection, so the server handles them in that
  // order and the click lands on the new position.
  XTestFakeButtonEvent(dpy, button, True, CurrentTime);
  XTestFakeButtonEvent(dpy, button, False, CurrentTime);
  XSync(dpy, False);
  wait_idle();
}

void E2eSession::resize(int cols, int lines) {
  int cw, ch;
  e2e_cell_size(&cw, &ch);
  // Sizes are whole cells: 80 by 24 at 9x15 asks for 720 by 360 pixels.
  XResizeWindow(e2e_connection(), window, cols * cw, lines * ch);
  XSync(e2e_connection(), False);
  sleep_ms(30);
  wait_idle();
}

// Only asks the program to close, which may react in its own way, by a question for instance;
// wait_exit tells whether it ended.
void E2eSession::close_window() {
  Display *dpy = e2e_connection();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the message goes to the client that created the window.
  XSendEvent(dpy, window, False, NoEventMask, &event);
  XSync(dpy, False);
  sleep_ms(30);
  wait_idle();
}

void E2eSession::expose() {
  // A width and height of 0 reach to the window's edges, and True asks the server for the exposure
  // event.
  XClearArea(e2e_connection(), window, 0, 0, 0, 0, True);
  XSync(e2e_connection(), False);
  wait_idle();
}

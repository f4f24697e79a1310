// The shell escape and the pager work on the terminal the program was started from:
// the program is started here on a pseudo-terminal, so the test can type the
// command lines there and read what the program writes, and keys go into the window
// through XTest.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "e2e_harness.h"
#include "e2e_internal.h"
// After gtest: Xlib's macros (None, Bool) would break its templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;

std::string read_file(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The window program beside the test binary's folder: build/tests/e2e -> build.
std::string program_path() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = '\0';
  std::string dir(self);
  dir = dir.substr(0, dir.rfind('/'));
  return dir + "/../../plexa";
}

std::set<Window> program_windows(Display *dpy) {
  std::set<Window> found;
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n))
    return found;
  for (unsigned i = 0; i < n; i++) {
    char *name = nullptr;
    if (XFetchName(dpy, kids[i], &name) && name) {
      if (strstr(name, "Plexa"))
        found.insert(kids[i]);
      XFree(name);
    }
  }
  if (kids)
    XFree(kids);
  return found;
}

// The program on a terminal of its own (a pseudo-terminal: its standard input and
// output, without echo or output processing, so the test reads exactly what the
// program writes), as when started from a shell.
struct TerminalSession {
  std::string folder;
  pid_t pid = -1;
  int master = -1;     // the test's side of the terminal
  std::string sheet;   // the file the program opens, or ""
  std::string shown;   // what the program wrote on it so far
  Display *dpy = nullptr;
  Window window = 0;

  // file, when given, is the sheet the program opens (a name and its text).
  explicit TerminalSession(const std::pair<std::string, std::string> &file = {}) {
    char tmpl[] = "/tmp/plexa_shell_XXXXXX";
    folder = mkdtemp(tmpl);
    if (!file.first.empty())
      std::ofstream(folder + "/" + file.first) << file.second;
    sheet = file.first;
    dpy = XOpenDisplay(e2e_display_name());
    std::set<Window> before = program_windows(dpy);
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) < 0 || unlockpt(master) < 0)
      return;
    std::string slave_name = ptsname(master);
    int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    termios mode;
    tcgetattr(slave, &mode);
    mode.c_lflag &= ~tcflag_t(ECHO);
    mode.c_oflag &= ~tcflag_t(OPOST);
    tcsetattr(slave, TCSANOW, &mode);
    close(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    pid = fork();
    if (pid == 0)
      exec_program(slave_name);
    for (int i = 0; i < 200 && !window; i++) {
      std::this_thread::sleep_for(20ms);
      for (Window w : program_windows(dpy))
        if (!before.count(w))
          window = w;
    }
    std::this_thread::sleep_for(300ms);  // mapped and drawn
    XSetInputFocus(dpy, window, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
  }

  // The terminal becomes the program's controlling terminal, as a shell's is.
  [[noreturn]] void exec_program(const std::string &slave_name) {
    close(master);
    setsid();
    int tty = open(slave_name.c_str(), O_RDWR);
    if (tty < 0 || chdir(folder.c_str()) < 0)
      _exit(126);
    dup2(tty, 0);
    dup2(tty, 1);
    close(tty);
    setenv("DISPLAY", e2e_display_name(), 1);
    setenv("HOME", folder.c_str(), 1);
    setenv("SHELL", "/bin/sh", 1);
    std::string program = program_path();
    if (sheet.empty())
      execl(program.c_str(), "plexa", (char *)nullptr);
    else
      execl(program.c_str(), "plexa", sheet.c_str(), (char *)nullptr);
    _exit(127);
  }

  ~TerminalSession() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0)
      close(master);
    if (dpy)
      XCloseDisplay(dpy);
    std::string rm = "rm -rf " + folder;
    if (system(rm.c_str()) != 0)
      ADD_FAILURE() << "could not remove " << folder;
  }

  void terminal_line(const std::string &line) {
    std::string text = line + "\n";
    ASSERT_EQ(write(master, text.data(), text.size()), ssize_t(text.size()));
  }

  void key(KeySym sym) {
    KeyCode code = XKeysymToKeycode(dpy, sym);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    XSync(dpy, False);
  }

  // Typed text of letters, digits, '=' and '!' (with Shift).
  void type(const std::string &keys) {
    KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
    for (char c : keys) {
      bool shifted = c == '!';
      KeySym sym = c == '!' ? XK_1 : c == '=' ? XK_equal : c == '\n' ? XK_Return : KeySym(c);
      if (shifted)
        XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
      key(sym);
      if (shifted)
        XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
      XSync(dpy, False);
      std::this_thread::sleep_for(20ms);
    }
  }

  std::string output() {
    char buf[4096];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
      shown.append(buf, size_t(n));
    return shown;
  }

  // Waits until the window's text row shows text (trailing blanks cut).
  bool wait_row(int row, const std::string &text) {
    E2eScreen screen;
    for (int i = 0; i < 150; i++) {
      e2e_decode_window(window, &screen);
      if (row < (int)screen.text.size()) {
        std::string shown = screen.text[row];
        shown.erase(shown.find_last_not_of(' ') + 1);
        if (shown == text)
          return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // Waits until standard output has shown text count times.
  bool wait_output(const std::string &text, int count = 1) {
    for (int i = 0; i < 150; i++) {
      std::string out = output();
      int seen = 0;
      for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
        seen++;
      if (seen >= count)
        return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  int wait_exit() {
    for (int i = 0; i < 150; i++) {
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }
};

TEST(ShellEscape, RunsTheCommandThenWaitsForAKey) {
  TerminalSession t;
  ASSERT_NE(t.window, 0u);
  t.terminal_line("echo hi > shell_out.txt");
  t.type("!");
  ASSERT_TRUE(t.wait_output("Press RETURN to continue ")) << t.output();
  EXPECT_EQ(t.output(), "! Press RETURN to continue ");
  EXPECT_EQ(read_file(t.folder + "/shell_out.txt"), "hi\n");
  t.type("\n");  // the key that continues
  t.type("q");
  EXPECT_EQ(t.wait_exit(), 0);
}

// Whoever watches only the window is told what it waits for, until the key comes.
TEST(ShellEscape, TheMessageLineSaysItWaitsForReturn) {
  TerminalSession t;
  ASSERT_NE(t.window, 0u);
  t.terminal_line("true");
  t.type("!");
  ASSERT_TRUE(t.wait_output("Press RETURN to continue ")) << t.output();
  EXPECT_TRUE(t.wait_row(1, "Press RETURN to continue"));
  t.type("\n");
  EXPECT_TRUE(t.wait_row(1, ""));
  t.type("q");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(ShellEscape, ALoneBangRepeatsTheLastCommand) {
  TerminalSession t;
  ASSERT_NE(t.window, 0u);
  t.terminal_line("echo one >> log.txt");
  t.terminal_line("!");
  t.type("!");
  ASSERT_TRUE(t.wait_output("Press RETURN to continue "));
  t.type("\n!");
  ASSERT_TRUE(t.wait_output("Press RETURN to continue ", 2)) << t.output();
  EXPECT_EQ(read_file(t.folder + "/log.txt"), "one\none\n");
}

TEST(ShellEscape, AnEmptyLineStartsTheShellItself) {
  TerminalSession t;
  ASSERT_NE(t.window, 0u);
  t.terminal_line("");
  t.type("!");
  ASSERT_TRUE(t.wait_output("! "));
  std::this_thread::sleep_for(200ms);  // the program has read its line; the rest is the shell's
  t.terminal_line("echo inner > inner.txt");
  t.terminal_line("exit");
  ASSERT_TRUE(t.wait_output("Press RETURN to continue ")) << t.output();
  EXPECT_EQ(read_file(t.folder + "/inner.txt"), "inner\n");
}

TEST(ShellEscape, UnsavedChangesAreMentioned) {
  TerminalSession t;
  ASSERT_NE(t.window, 0u);
  t.type("=1\n");
  t.terminal_line("true");
  t.type("!");
  ASSERT_TRUE(t.wait_output("Press RETURN to continue ")) << t.output();
  EXPECT_EQ(t.output(), "! [No write since last change]\nPress RETURN to continue ");
}

}  // namespace

namespace {

// A line longer than a command may be runs cut to its first 160 bytes; its tail is
// dropped, not run as the next command.
TEST(ShellEscape, TheTailOfAnOverlongLineIsDropped) {
  TerminalSession t;
  ASSERT_NE(t.window, 0u);
  t.terminal_line("echo first > first.txt #" + std::string(200, 'x'));
  t.terminal_line("echo second > second.txt");
  t.type("!");
  ASSERT_TRUE(t.wait_output("Press RETURN to continue ")) << t.output();
  EXPECT_EQ(read_file(t.folder + "/first.txt"), "first\n");
  t.type("\n!");
  ASSERT_TRUE(t.wait_output("Press RETURN to continue ", 2)) << t.output();
  EXPECT_EQ(read_file(t.folder + "/second.txt"), "second\n");
}

// On a terminal the range names go through sort and the pager, on that terminal.
const char *const named_sheet = "let A0 = 1\ndefine \"top\" A0:B0\ndefine \"abc\" A1\n";

TEST(Pager, TheRangeNamesGoSortedThroughThePager) {
  setenv("PAGER", "cat > names.out", 1);
  TerminalSession t({"s.plx", named_sheet});
  unsetenv("PAGER");
  ASSERT_NE(t.window, 0u);
  t.type("rs");
  ASSERT_TRUE(t.wait_output("Press RETURN to continue ")) << t.output();
  EXPECT_EQ(read_file(t.folder + "/names.out"),
            "\n"
            "Name                           Definition\n"
            "abc                            A1\n"
            "top                            A0:B0\n");
  t.type("\n");  // the key that ends the wait
  EXPECT_TRUE(t.wait_row(1, ""));
}

TEST(Pager, WithoutAPagerMoreShowsTheNames) {
  struct Case {
    const char *name;
    bool set;
  } cases[] = {{"PAGER unset", false}, {"PAGER empty", true}};
  for (const Case &c : cases) {
    if (c.set)
      setenv("PAGER", "", 1);
    else
      unsetenv("PAGER");
    TerminalSession t({"s.plx", named_sheet});
    unsetenv("PAGER");
    ASSERT_NE(t.window, 0u) << c.name;
    t.type("rs");
    ASSERT_TRUE(t.wait_output("Press RETURN to continue ")) << c.name << ": " << t.output();
    EXPECT_NE(t.output().find("top                            A0:B0"), std::string::npos)
        << c.name << ": " << t.output();
  }
}

}  // namespace

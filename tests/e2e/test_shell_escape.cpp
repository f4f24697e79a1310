// The shell escape works on the terminal the program was started from: the
// program is started here with a pipe as its standard input, so the test can type
// the command lines there, and keys into the window through XTest.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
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

// The program with a pipe for standard input and a file for standard output.
struct TerminalSession {
  std::string folder;
  pid_t pid = -1;
  int to_program = -1;  // write end of the program's standard input
  Display *dpy = nullptr;
  Window window = 0;

  TerminalSession() {
    char tmpl[] = "/tmp/plexa_shell_XXXXXX";
    folder = mkdtemp(tmpl);
    dpy = XOpenDisplay(e2e_display_name());
    std::set<Window> before = program_windows(dpy);
    int in[2];
    if (pipe(in) < 0)
      return;
    pid = fork();
    if (pid == 0)
      exec_program(in[0]);
    close(in[0]);
    to_program = in[1];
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

  [[noreturn]] void exec_program(int stdin_fd) {
    if (chdir(folder.c_str()) < 0)
      _exit(126);
    int out = open(".stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(stdin_fd, 0);
    dup2(out, 1);
    setenv("DISPLAY", e2e_display_name(), 1);
    setenv("HOME", folder.c_str(), 1);
    setenv("SHELL", "/bin/sh", 1);
    std::string program = program_path();
    execl(program.c_str(), "plexa", (char *)nullptr);
    _exit(127);
  }

  ~TerminalSession() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (to_program >= 0)
      close(to_program);
    if (dpy)
      XCloseDisplay(dpy);
    std::string rm = "rm -rf " + folder;
    if (system(rm.c_str()) != 0)
      ADD_FAILURE() << "could not remove " << folder;
  }

  void terminal_line(const std::string &line) {
    std::string text = line + "\n";
    ASSERT_EQ(write(to_program, text.data(), text.size()), ssize_t(text.size()));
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

  std::string output() { return read_file(folder + "/.stdout"); }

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

}  // namespace

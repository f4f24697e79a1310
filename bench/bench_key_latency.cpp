// Key-to-screen latency of the window program under Xvfb: from the XTest key press
// until the window's pixels show the result. A sheet of 10^6 formula cells with
// automatic recalculation; entering a number that one formula reads (RETURN
// executes it and the sheet recalculates), moving the cursor one cell, and going to
// the sheet's last row, A999999 (target <= 2 ms). Reports medians over repetitions.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef PLEXA_BIN
#define PLEXA_BIN ""
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The running Xvfb and plexa, started once for all benchmarks.
struct Session {
  pid_t xvfb = 0, plexa = 0;
  Display *dpy = nullptr;
  Window win = 0;
  int char_w = 9, char_h = 15;  // the default font "9x15"
  std::string sheet;
  int value = 1;  // the next number entered into A0
};
Session session;

pid_t spawn(const std::vector<std::string> &argv, const char *display) {
  pid_t pid = fork();
  if (pid == 0) {
    if (display)
      setenv("DISPLAY", display, 1);
    std::vector<char *> args;
    for (const std::string &a : argv)
      args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// 10^4 rows: column A holds numbers, columns B..CW each add one to the cell on
// their left, so every value of a row depends on its A. Row 0 holds only A0 and
// B0 = A0*2: the number entered into A0 has one reader. A999999 makes the sheet a
// million rows long.
std::string write_sheet() {
  std::string path = "/tmp/plexa_latency_" + std::to_string(getpid()) + ".plx";
  FILE *f = fopen(path.c_str(), "w");
  fprintf(f, "let A0 = 0\nlet B0 = A0*2\n");
  for (int r = 1; r < 10000; r++) {
    fprintf(f, "let A%d = %d\n", r, r);
    for (int c = 1; c <= 100; c++) {
      auto name = [](int col) {
        std::string s;
        if (col >= 26)
          s += char('A' + col / 26 - 1);
        s += char('A' + col % 26);
        return s;
      };
      fprintf(f, "let %s%d = %s%d+1\n", name(c).c_str(), r, name(c - 1).c_str(), r);
    }
  }
  fprintf(f, "let A999999 = 5\n");
  fclose(f);
  return path;
}

Window find_named(Display *dpy, Window w, const char *prefix) {
  char *name = nullptr;
  if (XFetchName(dpy, w, &name) && name) {
    bool hit = strstr(name, prefix) != nullptr;
    XFree(name);
    if (hit)
      return w;
  }
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(dpy, w, &root, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n && !found; i++)
      found = find_named(dpy, kids[i], prefix);
    if (kids)
      XFree(kids);
  }
  return found;
}

// The pixels of a rectangle of the window, as bytes.
std::vector<unsigned long> grab(int x, int y, int w, int h) {
  XImage *img = XGetImage(session.dpy, session.win, x, y, w, h, AllPlanes, ZPixmap);
  std::vector<unsigned long> px;
  if (!img)
    return px;
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++)
      px.push_back(XGetPixel(img, i, j));
  XDestroyImage(img);
  return px;
}

// The pixel box of the cell at sheet row r, column c (view starting at A0).
struct Box {
  int x, y, w, h;
};
Box cell_box(int r, int c) {
  return Box{(4 + 10 * c) * session.char_w, (4 + r) * session.char_h, 10 * session.char_w, session.char_h};
}

void key(KeySym ks) {
  KeyCode code = XKeysymToKeycode(session.dpy, ks);
  XTestFakeKeyEvent(session.dpy, code, True, 0);
  XTestFakeKeyEvent(session.dpy, code, False, 0);
  XFlush(session.dpy);
}

// Presses ks and returns the seconds until the pixels of box differ from before.
double time_until_changed(KeySym ks, Box b) {
  std::vector<unsigned long> before = grab(b.x, b.y, b.w, b.h);
  auto start = Clock::now();
  key(ks);
  for (;;) {
    if (grab(b.x, b.y, b.w, b.h) != before)
      return std::chrono::duration<double>(Clock::now() - start).count();
    if (Clock::now() - start > std::chrono::seconds(10))
      return -1;
  }
}

void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }

bool start_session() {
  if (session.dpy)
    return true;
  if (!*PLEXA_BIN)
    return false;
  // Xvfb picks a free display number and writes it to the pipe.
  int fds[2];
  if (pipe(fds) < 0)
    return false;
  session.xvfb = spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                        "1280x1024x24", "-nolisten", "tcp"}, nullptr);
  close(fds[1]);
  char number[16] = {0};
  ssize_t n = read(fds[0], number, sizeof number - 1);
  close(fds[0]);
  if (n <= 0)
    return false;
  static std::string display;
  display = ":" + std::string(number, strcspn(number, "\n"));
  session.dpy = XOpenDisplay(display.c_str());
  if (!session.dpy)
    return false;
  session.sheet = write_sheet();
  session.plexa = spawn({PLEXA_BIN, session.sheet}, display.c_str());
  for (int i = 0; i < 400 && !session.win; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    session.win = find_named(session.dpy, DefaultRootWindow(session.dpy), "Plexa");
  }
  if (!session.win)
    return false;
  // No window manager: the keyboard focus goes to the window explicitly.
  XWarpPointer(session.dpy, 0, session.win, 0, 0, 0, 0, 100, 100);
  XSetInputFocus(session.dpy, session.win, RevertToParent, CurrentTime);
  XSync(session.dpy, False);
  std::this_thread::sleep_for(std::chrono::seconds(8));  // mapped, loaded, drawn
  return true;
}

void stop_session() {
  if (session.plexa)
    kill(session.plexa, SIGKILL), waitpid(session.plexa, nullptr, 0);
  if (session.xvfb)
    kill(session.xvfb, SIGTERM), waitpid(session.xvfb, nullptr, 0);
  if (!session.sheet.empty())
    unlink(session.sheet.c_str());
}

KeySym digit_keysym(int d) { return XK_0 + d; }

// "=", the digits of the next value, then RETURN: timed from RETURN until A0's
// field shows the new number (after the recalculation).
void BM_EnterNumber(benchmark::State &state) {
  if (!start_session()) {
    state.SkipWithError("no window program or no Xvfb");
    return;
  }
  for (auto _ : state) {
    key(XK_equal);
    std::string digits = std::to_string(1000 + session.value++);
    for (char d : digits)
      key(digit_keysym(d - '0'));
    settle();
    double t = time_until_changed(XK_Return, cell_box(0, 0));
    state.SetIterationTime(t < 0 ? 10.0 : t);
    settle();
  }
}

// "l" and "h" in turn: timed until the cursor box shows on the new cell.
void BM_MoveCursor(benchmark::State &state) {
  if (!start_session()) {
    state.SkipWithError("no window program or no Xvfb");
    return;
  }
  static bool right = true;
  for (auto _ : state) {
    double t = time_until_changed(right ? XK_l : XK_h, cell_box(0, right ? 1 : 0));
    right = !right;
    state.SetIterationTime(t < 0 ? 10.0 : t);
    settle();
  }
}

void type_text(const char *text) {
  for (const char *p = text; *p; p++) {
    if (*p >= '0' && *p <= '9')
      key(digit_keysym(*p - '0'));
    else if (*p >= 'A' && *p <= 'Z') {
      KeyCode shift = XKeysymToKeycode(session.dpy, XK_Shift_L);
      XTestFakeKeyEvent(session.dpy, shift, True, 0);
      key(XK_a + (*p - 'A'));
      XTestFakeKeyEvent(session.dpy, shift, False, 0);
      XFlush(session.dpy);
    } else
      key(XK_a + (*p - 'a'));
  }
}

// "goto A999999" typed: timed from RETURN until the first sheet row of the screen
// shows the rows near the end; then back to A0, untimed.
void BM_GotoLastRow(benchmark::State &state) {
  if (!start_session()) {
    state.SkipWithError("no window program or no Xvfb");
    return;
  }
  for (auto _ : state) {
    type_text("g");
    type_text("A999999");
    settle();
    double t = time_until_changed(XK_Return, Box{0, 4 * session.char_h, 14 * session.char_w, session.char_h});
    state.SetIterationTime(t < 0 ? 10.0 : t);
    settle();
    type_text("g");
    type_text("A0");
    key(XK_Return);
    settle();
    settle();
  }
}

}  // namespace

BENCHMARK(BM_EnterNumber)->UseManualTime()->Iterations(1)->Repetitions(25)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveCursor)->UseManualTime()->Iterations(1)->Repetitions(51)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GotoLastRow)->UseManualTime()->Iterations(1)->Repetitions(25)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  stop_session();
  benchmark::Shutdown();
  return 0;
}

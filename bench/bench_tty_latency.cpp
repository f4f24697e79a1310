// Key-to-screen latency of plexa -t on a pseudo-terminal, and the bytes it writes
// to the terminal: the same sheet of 10^6 formula cells as the window's benchmark,
// automatic recalculation. Timed from the key's bytes until the program's answer
// on the terminal has ended (no byte for QUIET_MS). Reports medians, and the bytes
// of one cell change, of a cursor move, of the first screen and of a full redraw
// after a new terminal size as counters.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#ifndef PLEXA_BIN
#define PLEXA_BIN ""
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr int QUIET_MS = 30;  // the answer has ended when nothing comes for this long

struct Session {
  pid_t plexa = 0;
  int master = -1;
  std::string sheet;
  int value = 1000;
  size_t first_screen_bytes = 0;
};
Session session;

// 10^4 rows: column A holds numbers, columns B..CW each add one to the cell on
// their left. Row 0 holds only A0 and B0 = A0*2: a number entered into A0 has one
// reader.
std::string write_sheet() {
  std::string path = "/tmp/plexa_tty_latency_" + std::to_string(getpid()) + ".plx";
  FILE *f = fopen(path.c_str(), "w");
  fprintf(f, "let A0 = 0\nlet B0 = A0*2\n");
  auto name = [](int col) {
    std::string s;
    if (col >= 26)
      s += char('A' + col / 26 - 1);
    s += char('A' + col % 26);
    return s;
  };
  for (int r = 1; r < 10000; r++) {
    fprintf(f, "let A%d = %d\n", r, r);
    for (int c = 1; c <= 100; c++)
      fprintf(f, "let %s%d = %s%d+1\n", name(c).c_str(), r, name(c - 1).c_str(), r);
  }
  fclose(f);
  return path;
}

// Reads what the program writes until it has been quiet for QUIET_MS (or for
// first_wait_ms before anything came); returns the bytes and the time of the last.
// With until, reading goes on at least until that text has come.
size_t read_answer(Clock::time_point *last, int first_wait_ms = 10000, const char *until = nullptr) {
  size_t bytes = 0;
  char buffer[65536];
  std::string seen;
  for (;;) {
    if (until && seen.find(until) == std::string::npos) {
      pollfd p{session.master, POLLIN, 0};
      if (poll(&p, 1, first_wait_ms) <= 0)
        return bytes;
      ssize_t n = read(session.master, buffer, sizeof buffer);
      if (n <= 0)
        return bytes;
      seen.append(buffer, size_t(n));
      bytes += size_t(n);
      *last = Clock::now();
      continue;
    }
    pollfd p{session.master, POLLIN, 0};
    if (poll(&p, 1, bytes ? QUIET_MS : first_wait_ms) <= 0)
      return bytes;
    ssize_t n = read(session.master, buffer, sizeof buffer);
    if (n <= 0)
      return bytes;
    bytes += size_t(n);
    *last = Clock::now();
  }
}

void send(const std::string &keys) {
  if (write(session.master, keys.data(), keys.size()) != ssize_t(keys.size()))
    perror("write");
}

// The keys' answer: seconds from the write to its last byte, and its bytes.
double timed(const std::string &keys, size_t *bytes) {
  auto start = Clock::now(), last = start;
  send(keys);
  *bytes = read_answer(&last);
  return std::chrono::duration<double>(last - start).count();
}

bool start_session() {
  if (session.plexa)
    return true;
  if (!*PLEXA_BIN)
    return false;
  session.sheet = write_sheet();
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  session.plexa = forkpty(&session.master, nullptr, nullptr, &size);
  if (session.plexa == 0) {
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(PLEXA_BIN, PLEXA_BIN, "-t", session.sheet.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  if (session.plexa < 0)
    return false;
  Clock::time_point last;
  // Loaded and drawn: the title comes with the first screen.
  session.first_screen_bytes = read_answer(&last, 60000, "Type '?' for help.");
  return session.first_screen_bytes > 0;
}

void stop_session() {
  if (session.plexa > 0)
    kill(session.plexa, SIGKILL), waitpid(session.plexa, nullptr, 0);
  if (!session.sheet.empty())
    unlink(session.sheet.c_str());
}

// "=", the digits of the next value, then RETURN: timed from RETURN until the
// screen shows A0 and its reader B0 recalculated.
void BM_TtyEnterNumber(benchmark::State &state) {
  if (!start_session()) {
    state.SkipWithError("no program or no pseudo-terminal");
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    size_t typed;
    timed("=" + std::to_string(++session.value), &typed);
    state.SetIterationTime(timed("\r", &bytes));
  }
  state.counters["bytes"] = double(bytes);
  state.counters["first_screen_bytes"] = double(session.first_screen_bytes);
}

// "l" and "h" in turn: the cell cursor moves one cell.
void BM_TtyMoveCursor(benchmark::State &state) {
  if (!start_session()) {
    state.SkipWithError("no program or no pseudo-terminal");
    return;
  }
  static bool right = true;
  size_t bytes = 0;
  for (auto _ : state) {
    state.SetIterationTime(timed(right ? "l" : "h", &bytes));
    right = !right;
  }
  state.counters["bytes"] = double(bytes);
}

// A new terminal size (80 and 100 columns in turn): the whole screen is sent again.
void BM_TtyFullRedraw(benchmark::State &state) {
  if (!start_session()) {
    state.SkipWithError("no program or no pseudo-terminal");
    return;
  }
  static bool wide = true;
  size_t bytes = 0;
  for (auto _ : state) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = wide ? 100 : 80;
    wide = !wide;
    auto start = Clock::now(), last = start;
    ioctl(session.master, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
    bytes = read_answer(&last);
    state.SetIterationTime(std::chrono::duration<double>(last - start).count());
  }
  state.counters["bytes"] = double(bytes);
}

}  // namespace

BENCHMARK(BM_TtyEnterNumber)->UseManualTime()->Iterations(1)->Repetitions(25)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TtyFullRedraw)->UseManualTime()->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TtyMoveCursor)->UseManualTime()->Iterations(1)->Repetitions(51)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  stop_session();
  benchmark::Shutdown();
  return 0;
}

// Timings and memory of the undo history: undoing a one-cell change in a sheet of
// a million cells, undoing the delete of 1,000 rows of a 100,000-cell sheet, and
// what recording costs while 100,000 lines are entered through parse_line. The
// counters give the memory one step holds ("step_bytes").
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include "bench_sheet.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"
#include "sheet_fixture.h"

namespace {

void run_line(const char *text) {
  snprintf(line_buf, LINE_BUF_SIZE, "%s", text);
  line_pos = 0;
  parse_line();
}

// 32,000 rows of 32 cells: 1,024,000 cells.
void BM_UndoOneCell(benchmark::State &state) {
  bench_sum_rows_sheet(32000, 32);
  undo_enable(1);
  char line[64];
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    snprintf(line, sizeof line, "let P%d = %d", 16000 + n % 1000, n);
    n++;
    run_line(line);
    state.ResumeTiming();
    benchmark::DoNotOptimize(undo_step());
  }
  run_line("let P16000 = 7");
  state.counters["step_bytes"] = double(undo_last_step_bytes());
  undo_enable(0);
}

// 10,000 rows of 10 cells; the first 1,000 rows are deleted and the delete undone.
void BM_UndoDelete1000Rows(benchmark::State &state) {
  bench_sum_rows_sheet(10000, 10);
  undo_enable(1);
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    cursor_row = 0;
    undo_begin_step("delete 1000 rows");
    delete_rows(1000);
    undo_end_step();
    bytes = undo_last_step_bytes();
    state.ResumeTiming();
    benchmark::DoNotOptimize(undo_step());
  }
  state.counters["step_bytes"] = double(bytes);
  undo_enable(0);
}

// 100,000 lines "let A<r> = <r>" and "let B<r> = A<r>*2" entered through parse_line,
// without and with the history (which keeps its last 1,000 steps meanwhile).
double enter_lines(int history) {
  reset_sheet();
  undo_enable(history);
  char line[64];
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 100000; i++) {
    int row = i / 2 % 30000;
    if (i % 2)
      snprintf(line, sizeof line, "let B%d = A%d*2", row, row);
    else
      snprintf(line, sizeof line, "let A%d = %d", row, i);
    run_line(line);
  }
  std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Rounds without and with the history alternate, and the medians are compared, so
// that a burst of other work on the machine does not decide the figure.
void BM_EnterLinesRecording(benchmark::State &state) {
  std::vector<double> off, on;
  double steps = 0, bytes = 0;
  for (auto _ : state) {
    off.push_back(enter_lines(0));
    on.push_back(enter_lines(1));
    steps = undo_count();
    bytes = double(undo_history_bytes());
  }
  undo_enable(0);
  double off_ms = median_of(off), on_ms = median_of(on);
  state.counters["off_ms"] = off_ms;
  state.counters["on_ms"] = on_ms;
  state.counters["overhead_pct"] = 100.0 * (on_ms - off_ms) / off_ms;
  state.counters["overhead_ns_per_line"] = (on_ms - off_ms) * 1e6 / 100000;
  state.counters["step_bytes"] = steps ? bytes / steps : 0;
}

BENCHMARK(BM_UndoOneCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoDelete1000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterLinesRecording)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Figures for the grammar: parse_line over a million "let" lines (lines per
// second, target 2,000,000 or more) of three kinds of formula, and printing the
// same formulas back to text.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "formula/formula.h"
#include "formula/lexer.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

// The parse benchmarks build all their lines before timing starts, then feed them one at a time
// through the lexer's global line_buf and line_pos to parse_line. The edit benchmark goes the
// other way: it parses one formula per row untimed, then has edit_line_let produce text from those
// cells.
constexpr int BENCH_LINES = 1000000, BENCH_ROWS = 10000;

// A million lines over 10,000 rows (the table holds 32768), so cells are reassigned.
static std::vector<std::string> bench_lines(const char *pattern) {
  std::vector<std::string> lines;
  lines.reserve(BENCH_LINES);
  char text[128];
  for (int i = 0; i < BENCH_LINES; i++) {
    int row = i % BENCH_ROWS;
    // Row 7 turns "let B%d = A%d*2+1" into "let B7 = A7*2+1"; the unused third argument is
    // ignored. A pattern may hold at most three %d.
    snprintf(text, sizeof text, pattern, row, row, row);
    lines.push_back(text);
  }
  return lines;
}

static void bench_parse_lines(benchmark::State &state, const char *pattern) {
  reset_sheet();
  std::vector<std::string> lines = bench_lines(pattern);
  for (auto _ : state) {
    for (const std::string &line : lines) {
      // The extra byte copies the terminating NUL, which keeps the tail of a longer earlier line
      // from being read. The position must go back to 0 before each parse.
      memcpy(line_buf, line.c_str(), line.size() + 1);
      line_pos = 0;
      parse_line();
    }
  }
  state.counters["lines_per_s"] =
      benchmark::Counter(double(state.iterations()) * BENCH_LINES, benchmark::Counter::kIsRate);
  // The inverted rate is seconds per line: 3 passes in 1.5 s give 2,000,000 lines per second and
  // 500n here.
  state.counters["ns_per_line"] = benchmark::Counter(
      double(state.iterations()) * BENCH_LINES, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

static void BM_ParseLetArithmetic(benchmark::State &state) {
  bench_parse_lines(state, "let B%d = A%d*2+1");
}
BENCHMARK(BM_ParseLetArithmetic)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_ParseLetSum(benchmark::State &state) {
  bench_parse_lines(state, "let K%d = @sum(A%d:J%d)");
}
BENCHMARK(BM_ParseLetSum)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_ParseLetMixed(benchmark::State &state) {
  bench_parse_lines(state, "let C%d = @if(A%d>0, (B%d+1.5)/2, -$A$0^2)");
}
BENCHMARK(BM_ParseLetMixed)->Unit(benchmark::kMillisecond)->Iterations(3);

// edit_line_let over 10,000 formula cells, a million lines.
static void BM_EditLineLet(benchmark::State &state) {
  reset_sheet();
  std::vector<std::string> lines = bench_lines("let B%d = A%d*2+@sum(A%d:C9)");
  // The first 10,000 lines cover every row once; later lines only repeat them.
  for (int i = 0; i < BENCH_ROWS; i++) {
    memcpy(line_buf, lines[i].c_str(), lines[i].size() + 1);
    line_pos = 0;
    parse_line();
  }
  long built = 0;
  for (auto _ : state) {
    // Column 1 is B, where the formulas were entered, and each cell is visited 100 times per pass.
    for (int i = 0; i < BENCH_LINES; i++)
      edit_line_let(i % BENCH_ROWS, 1);
    built += BENCH_LINES;
    benchmark::DoNotOptimize(line_buf[0]);
  }
  state.counters["lines_per_s"] = benchmark::Counter(double(built), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EditLineLet)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

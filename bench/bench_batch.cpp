// The engine's end-to-end path of plexa-batch in one process: load a database of
// let lines from memory, recalculate, write the database text. Lines per second
// for the flat, chain and sums sheets of 10^5 and 10^6 lines (bench/make_sheets
// describes them); the script bench_batch.sh measures the real program and memory.
// Then the parts alone at 10^6 lines, in nanoseconds per line or cell (ns_each):
// the load of the let lines, the value export (tbl style none) and the database
// text. Targets: load <= 100 ns per let line, value export <= 40 ns per number.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "files/files.h"
#include "formula/formula.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

namespace {

enum SheetKind { FLAT, CHAIN, SUMS };

std::string column(int c) {
  return c < 26 ? std::string(1, char('A' + c))
                : std::string{char('A' + c / 26 - 1), char('A' + c % 26)};
}

std::string make_sheet(SheetKind kind, int n) {
  int cols = n > 100000 ? 500 : 100;
  std::string text;
  text.reserve(size_t(n) * 24);
  char line[96];
  for (int i = 0; i < n; i++) {
    int r = i / cols, c = i % cols;
    std::string name = column(c) + std::to_string(r);
    if (kind == FLAT)
      snprintf(line, sizeof line, "let %s = %d\n", name.c_str(), i);
    else if (kind == CHAIN && i == 0)
      snprintf(line, sizeof line, "let %s = 1\n", name.c_str());
    else if (kind == CHAIN)
      snprintf(line, sizeof line, "let %s = %s%d+1\n", name.c_str(),
               column(c > 0 ? c - 1 : cols - 1).c_str(), c > 0 ? r : r - 1);
    else if (r == 0)
      snprintf(line, sizeof line, "let %s = %d\n", name.c_str(), c + 1);
    else
      snprintf(line, sizeof line, "let %s = @sum(%s%d:%s%d)/2\n", name.c_str(),
               column(c).c_str(), r - 1, column(c < cols - 1 ? c + 1 : c).c_str(), r - 1);
    text += line;
  }
  return text;
}

void BM_LoadRecalcWrite(benchmark::State &state) {
  SheetKind kind = SheetKind(state.range(0));
  int n = int(state.range(1));
  std::string sheet = make_sheet(kind, n);
  FILE *sink = fopen("/dev/null", "w");
  for (auto _ : state) {
    state.PauseTiming();
    reset_sheet();
    state.ResumeTiming();
    FILE *in = fmemopen(sheet.data(), sheet.size(), "r");
    load_stream(in, "bench");
    fclose(in);
    recalc();
    write_database(sink, 0, 0, table.last_row, table.last_col);
    fflush(sink);
  }
  fclose(sink);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel(kind == FLAT ? "flat" : kind == CHAIN ? "chain" : "sums");
}

BENCHMARK(BM_LoadRecalcWrite)
    ->ArgsProduct({{FLAT, CHAIN, SUMS}, {100000, 1000000}})
    ->Unit(benchmark::kMillisecond);

// Seconds per item of an iteration of n items (printed as 208n for 208 ns).
void set_ns_each(benchmark::State &state, int n) {
  state.counters["ns_each"] = benchmark::Counter(
      double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void load_sheet(const std::string &sheet) {
  FILE *in = fmemopen(const_cast<char *>(sheet.data()), sheet.size(), "r");
  load_stream(in, "bench");
  fclose(in);
}

void BM_Load(benchmark::State &state) {
  SheetKind kind = SheetKind(state.range(0));
  int n = int(state.range(1));
  std::string sheet = make_sheet(kind, n);
  for (auto _ : state) {
    state.PauseTiming();
    reset_sheet();
    state.ResumeTiming();
    load_sheet(sheet);
  }
  set_ns_each(state, n);
  state.SetLabel(kind == FLAT ? "flat" : kind == CHAIN ? "chain" : "sums");
}
BENCHMARK(BM_Load)->ArgsProduct({{FLAT, CHAIN, SUMS}, {1000000}})->Unit(benchmark::kMillisecond);

void BM_ValueExport(benchmark::State &state) {
  int n = int(state.range(0));
  reset_sheet();
  load_sheet(make_sheet(FLAT, n));
  recalc();
  for (auto _ : state)
    write_table("/dev/null", 0, 0, table.last_row, table.last_col);
  set_ns_each(state, n);
}
BENCHMARK(BM_ValueExport)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_DatabaseWrite(benchmark::State &state) {
  SheetKind kind = SheetKind(state.range(0));
  int n = int(state.range(1));
  reset_sheet();
  load_sheet(make_sheet(kind, n));
  recalc();
  FILE *sink = fopen("/dev/null", "w");
  for (auto _ : state) {
    write_database(sink, 0, 0, table.last_row, table.last_col);
    fflush(sink);
  }
  fclose(sink);
  set_ns_each(state, n);
  state.SetLabel(kind == FLAT ? "flat" : kind == CHAIN ? "chain" : "sums");
}
BENCHMARK(BM_DatabaseWrite)->ArgsProduct({{FLAT, CHAIN, SUMS}, {1000000}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Figures for the reader index of the recalculation that evaluates only what
// changed. First its build at a load, as a part of the recalculation (target <= 25%), on
// the three sheets of the peer benchmarks at 10^6 (flat: a number and a formula
// reading it, chain: each formula the one before plus 1, sums: @sum of ten
// numbers), with the index's bytes per formula. Then structural edits on sheets
// of 10^6 formulas, each timed with the recalculation after it (target <= 5 ms):
// a row deleted near the top, columns deleted and opened, a formula row copied onto an
// earlier row, a block copied, numbers filled. The index follows each edit in
// place: "builds" counts the times it was built afresh instead.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include "files/files.h"
#include "formula/formula.h"
#include "formula/recalc_index.h"
#include "session/session.h"
#include "sheet/cursor.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

// --- the sheets, as the peer benchmarks write them ---

static std::string bench_col(int c) {
  std::string s;
  for (c++; c; c = (c - 1) / 26)
    s.insert(s.begin(), char('A' + (c - 1) % 26));
  return s;
}

static std::string bench_cell(int r, int c) { return bench_col(c) + std::to_string(r); }

enum BenchKind { KIND_FLAT, KIND_CHAIN, KIND_SUMS };

// n pairs (flat), cells (chain) or rows of ten numbers and their sum (sums).
static void bench_write_sheet(FILE *out, BenchKind kind, long n) {
  if (kind == KIND_FLAT) {
    for (long i = 0; i < n; i++) {
      int r = int(i / 100), c = int(2 * (i % 100));
      fprintf(out, "let %s = %ld\nlet %s = %s*2+1\n", bench_cell(r, c).c_str(), i + 1, bench_cell(r, c + 1).c_str(),
              bench_cell(r, c).c_str());
    }
  } else if (kind == KIND_CHAIN) {
    fprintf(out, "let A0 = 1\n");
    for (long i = 1; i < n; i++)
      fprintf(out, "let %s = %s+1\n", bench_cell(int(i / 100), int(i % 100)).c_str(),
              bench_cell(int((i - 1) / 100), int((i - 1) % 100)).c_str());
  } else {
    long rows = (n + 49) / 50;
    for (long k = 0; k < rows; k++)
      for (int b = 0; b < 50; b++) {
        int c0 = 11 * b;
        long i = b * rows + k + 1;
        for (int j = 0; j < 10; j++)
          fprintf(out, "let %s = %ld\n", bench_cell(int(k), c0 + j).c_str(), i + j);
        fprintf(out, "let %s = @sum(%s:%s)\n", bench_cell(int(k), c0 + 10).c_str(), bench_cell(int(k), c0).c_str(),
                bench_cell(int(k), c0 + 9).c_str());
      }
  }
}

// The sheet loaded from its file, recalculated (the load's own recalculation).
static void bench_load_sheet(BenchKind kind, long n) {
  char name[] = "/tmp/plexa-bench-structure-XXXXXX";
  int fd = mkstemp(name);
  FILE *out = fdopen(fd, "w");
  bench_write_sheet(out, kind, n);
  fclose(out);
  reset_sheet();
  recalc_full = 0;
  load_file(name, 1);
  unlink(name);
}

// --- the index at a load ---

static double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A load's recalculation evaluates every formula in its first sweep, which also
// builds the index: timed against one full sweep without it (the values already
// current in both, so each is one sweep), the difference is the index's part.
static void bench_index_build(benchmark::State &state, BenchKind kind) {
  bench_load_sheet(kind, state.range(0));
  double full = 0, building = 0;
  for (auto _ : state) {
    recalc_full = 1;
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(recalc());
    full += seconds_since(t0);
    recalc_full = 0;
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(recalc());
    building += seconds_since(t1);
  }
  double n = double(state.iterations());
  state.counters["full_sweep_ms"] = full * 1e3 / n;
  state.counters["indexing_sweep_ms"] = building * 1e3 / n;
  state.counters["build_share"] = (building - full) / building;
  ReadersIndexSize size = readers_index_size();
  state.counters["formulas"] = double(size.formulas);
  state.counters["bytes_per_formula"] = double(size.bytes) / double(size.formulas);
  state.counters["touched_bytes_per_formula"] = double(size.touched_bytes) / double(size.formulas);
  recalc_full = 1;
}

BENCHMARK_CAPTURE(bench_index_build, Flat, KIND_FLAT)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(bench_index_build, Chain, KIND_CHAIN)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(bench_index_build, Sums, KIND_SUMS)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- structural edits ---

enum BenchEdit { EDIT_DELETE_ROW, EDIT_DELETE_COLS, EDIT_INSERT_COLS, EDIT_COPY_ROW, EDIT_COPY_BLOCK, EDIT_FILL };

static void bench_edit(BenchKind kind, BenchEdit edit, int i) {
  switch (edit) {
  case EDIT_DELETE_ROW:
    cursor_row = 5;
    cursor_col = 0;
    delete_rows(1);
    break;
  case EDIT_DELETE_COLS:  // a number and its formula (flat); two links of the chain
    remove_cols(20, 2);
    break;
  case EDIT_INSERT_COLS:  // across the sweep by rows: places move within each row
    make_col_gaps(20, 2);
    break;
  case EDIT_COPY_ROW:  // row 30 onto row 3, earlier in the sweep
    copy_range(lookup_cell(3, 0), lookup_cell(3, 99), lookup_cell(30, 0), lookup_cell(30, 99));
    break;
  case EDIT_COPY_BLOCK:  // 100 rows of columns B and C to D and E
    copy_range(lookup_cell(100, 3), lookup_cell(199, 4), lookup_cell(100, 1), lookup_cell(199, 2));
    break;
  case EDIT_FILL:  // 1000 numbers of the flat sheet (column A), or 50 links of the chain
    if (kind == KIND_FLAT)
      fill_range(lookup_cell(40, 0), lookup_cell(1039, 0), 5 + i, 1);
    else
      fill_range(lookup_cell(40, 10), lookup_cell(40, 59), 5 + i, 1);
    break;
  }
}

static void bench_structure(benchmark::State &state, BenchKind kind, BenchEdit edit) {
  bench_load_sheet(kind, state.range(0));
  recalc();
  long builds = readers_index_builds();
  long evaluated = recalc_evaluations;
  double command = 0, total = 0;
  int i = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bench_edit(kind, edit, i++);
    command += seconds_since(t0);
    benchmark::DoNotOptimize(recalc());
    total += seconds_since(t0);
    if (edit == EDIT_INSERT_COLS) {  // the table keeps its width
      state.PauseTiming();
      remove_cols(20, 2);
      recalc();
      state.ResumeTiming();
    }
  }
  double n = double(state.iterations());
  state.counters["edit_ms"] = total * 1e3 / n;
  state.counters["command_ms"] = command * 1e3 / n;
  state.counters["evaluated"] = double(recalc_evaluations - evaluated) / n;
  state.counters["builds"] = double(readers_index_builds() - builds);
  recalc_full = 1;
}

BENCHMARK_CAPTURE(bench_structure, DeleteRowFlat, KIND_FLAT, EDIT_DELETE_ROW)->Arg(1000000)->Iterations(10);
BENCHMARK_CAPTURE(bench_structure, DeleteRowChain, KIND_CHAIN, EDIT_DELETE_ROW)->Arg(1000000)->Iterations(10);
BENCHMARK_CAPTURE(bench_structure, DeleteColsFlat, KIND_FLAT, EDIT_DELETE_COLS)->Arg(1000000)->Iterations(10);
BENCHMARK_CAPTURE(bench_structure, DeleteColsChain, KIND_CHAIN, EDIT_DELETE_COLS)->Arg(1000000)->Iterations(10);
BENCHMARK_CAPTURE(bench_structure, InsertColsFlat, KIND_FLAT, EDIT_INSERT_COLS)->Arg(1000000)->Iterations(10);
BENCHMARK_CAPTURE(bench_structure, CopyRowFlat, KIND_FLAT, EDIT_COPY_ROW)->Arg(1000000)->Iterations(10);
BENCHMARK_CAPTURE(bench_structure, CopyRowChain, KIND_CHAIN, EDIT_COPY_ROW)->Arg(1000000)->Iterations(10);
BENCHMARK_CAPTURE(bench_structure, CopyBlockFlat, KIND_FLAT, EDIT_COPY_BLOCK)->Arg(1000000)->Iterations(10);
BENCHMARK_CAPTURE(bench_structure, FillFlat, KIND_FLAT, EDIT_FILL)->Arg(1000000)->Iterations(10);
BENCHMARK_CAPTURE(bench_structure, FillChain, KIND_CHAIN, EDIT_FILL)->Arg(1000000)->Iterations(10);

BENCHMARK_MAIN();

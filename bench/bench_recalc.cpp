// Figures for recalculation: one sweep over 10^4, 10^5 and 10^6 formula cells of
// the forms A{i}*2+1 and @sum(A{i}:J{i}), in nanoseconds per formula cell, and a
// count of heap calls during the sweeps showing that numeric evaluation
// allocates nothing.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include "formula/formula.h"
#include "sheet/sheet.h"
#include "heap_count.h"
#include "sheet_fixture.h"

// --- the sheets ---

// Every sheet has the same shape, 50 formula columns, and only its number of rows
// grows with the number of cells: 200, 2000 and 20000 rows.
enum { BENCH_FORMULA_COLS = 50, BENCH_DATA_COLS = 10 };
enum BenchForm { FORM_SCALE, FORM_SUM };

static ExprNode *bench_ref(int row, int col) {
  return new_ref_node(OP_REF, CellRef{0, lookup_cell(row, col)});
}

// A{row}*2+1
static ExprNode *bench_scale(int row) {
  ExprNode *product = new_node(OP_MUL, bench_ref(row, 0), new_number_node(OP_NUMBER, 2));
  return new_node(OP_ADD, product, new_number_node(OP_NUMBER, 1));
}

// @sum(A{row}:J{row})
static ExprNode *bench_sum(int row) {
  RangeRef r{{0, lookup_cell(row, 0)}, {0, lookup_cell(row, BENCH_DATA_COLS - 1)}};
  return new_range_node(OP_SUM, r);
}

// Data in the columns the formulas read (A, or A..J), then the formulas in
// BENCH_FORMULA_COLS columns; recalculated once so that a sweep finds every
// value current.
static void bench_build_sheet(BenchForm form, long cells) {
  reset_sheet();
  int cols = BENCH_FORMULA_COLS;
  int rows = static_cast<int>(cells / cols);
  int data_cols = form == FORM_SCALE ? 1 : BENCH_DATA_COLS;
  for (int r = 0; r < rows; r++) {
    for (int c = 0; c < data_cols; c++) {
      Cell *cell = lookup_cell(r, c);
      cell->value = r + c;
      cell->flags |= CELL_VALID;
    }
    for (int c = 0; c < cols; c++) {
      Cell *cell = lookup_cell(r, data_cols + c);
      cell->expr = form == FORM_SCALE ? bench_scale(r) : bench_sum(r);
      cell->flags |= CELL_VALID;
    }
  }
  recalc();
}

// --- one sweep ---

static void bench_sweep(benchmark::State &state, BenchForm form) {
  long cells = state.range(0);
  bench_build_sheet(form, cells);
  for (auto _ : state)
    benchmark::DoNotOptimize(recalc());
  state.counters["sweeps"] = numiter;  // 1: nothing changed, one sweep per recalc
  counting = true;
  heap_calls = BENCH_COUNTS_HEAP ? 0 : -1;
  recalc();
  counting = false;
  state.counters["heap_calls_per_sweep"] = static_cast<double>(heap_calls);
  state.SetItemsProcessed(state.iterations() * cells);
  state.counters["ns_per_cell"] = benchmark::Counter(
      static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

static void BM_SweepScale(benchmark::State &state) { bench_sweep(state, FORM_SCALE); }
static void BM_SweepSum(benchmark::State &state) { bench_sweep(state, FORM_SUM); }
BENCHMARK(BM_SweepScale)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SweepSum)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A sweep in which every formula gets a new value: the data change before each
// recalculation, which then needs two sweeps (the second finds nothing to do).
static void BM_SweepScaleChanging(benchmark::State &state) {
  long cells = state.range(0);
  bench_build_sheet(FORM_SCALE, cells);
  int rows = static_cast<int>(cells / BENCH_FORMULA_COLS);
  double bump = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bump += 1;
    for (int r = 0; r < rows; r++)
      table.rows[r][0]->value = r + bump;
    state.ResumeTiming();
    benchmark::DoNotOptimize(recalc());
  }
  state.counters["sweeps"] = numiter;
  state.counters["ns_per_cell_sweep"] = benchmark::Counter(
      static_cast<double>(cells) * 2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SweepScaleChanging)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// Figures for recalculation: one full sweep over 10^4, 10^5 and 10^6 formula
// cells of the forms A{i}*2+1 and @sum(A{i}:J{i}), in nanoseconds per formula
// cell, and a count of heap calls during the sweeps showing that numeric
// evaluation allocates nothing. Then the recalculation of only what changed:
// one number with one reader in a sheet of 10^6 formulas (target <= 0.1 ms),
// and one number that every one of 10^5 chained formulas depends on (target
// <= 1.2 times one full sweep over them), and one edit beside a chain of 10^6
// formulas down a column, at row 9 and at row 999,999 (the same cost).
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include "formula/formula.h"
#include "session/session.h"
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

// --- evaluating only what changed ---

// A number typed into a cell, as "let" stores it.
static void bench_enter_number(Cell *cell, double v) { assign_formula(cell, new_number_node(OP_NUMBER, v)); }

// Times the recalculation after each new number entered into the cell, and
// counts the formulas it evaluated and its sweeps.
static void bench_time_edits(benchmark::State &state, Cell *edited) {
  recalc();
  double v = 0;
  long evaluated = recalc_evaluations;
  for (auto _ : state) {
    state.PauseTiming();
    bench_enter_number(edited, ++v);
    state.ResumeTiming();
    benchmark::DoNotOptimize(recalc());
  }
  state.counters["evaluated_per_recalc"] =
      static_cast<double>(recalc_evaluations - evaluated) / static_cast<double>(state.iterations());
  state.counters["sweeps"] = numiter;
  recalc_full = 1;
}

// The scale sheet of 10^6 formulas, and beside it the number the edits change
// with its one reader. The first recalculation builds the index.
static void BM_EditOneReader(benchmark::State &state) {
  long cells = state.range(0);
  bench_build_sheet(FORM_SCALE, cells);
  recalc_full = 0;
  Cell *number = lookup_cell(0, BENCH_DATA_COLS + BENCH_FORMULA_COLS);
  assign_formula(lookup_cell(0, BENCH_DATA_COLS + BENCH_FORMULA_COLS + 1),
                 new_node(OP_MUL, bench_ref(0, BENCH_DATA_COLS + BENCH_FORMULA_COLS), new_number_node(OP_NUMBER, 2)));
  bench_time_edits(state, number);
}
BENCHMARK(BM_EditOneReader)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A0 a number, then 10^5 formulas in 100 columns, each the one before it (row by
// row) plus 1: a change of A0 changes every formula, in one sweep.
static void bench_build_chain(long cells) {
  reset_sheet();
  recalc_full = 0;
  int cols = 100;
  for (long i = 0; i <= cells; i++) {
    int r = static_cast<int>(i / cols), c = static_cast<int>(i % cols);
    if (i == 0) {
      bench_enter_number(lookup_cell(0, 0), 1);
      continue;
    }
    int pr = static_cast<int>((i - 1) / cols), pc = static_cast<int>((i - 1) % cols);
    assign_formula(lookup_cell(r, c), new_node(OP_ADD, bench_ref(pr, pc), new_number_node(OP_NUMBER, 1)));
  }
  recalc();
}

// The edit of A0 against one full sweep over the same sheet (in which nothing
// changes, so each formula is evaluated once): the ratio is the target.
static void BM_EditFeedsAll(benchmark::State &state) {
  long cells = state.range(0);
  bench_build_chain(cells);
  Cell *a0 = lookup_cell(0, 0);
  double v = 1;
  double edit_seconds = 0, full_seconds = 0, full_edit_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench_enter_number(a0, ++v);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(recalc());
    auto t1 = std::chrono::steady_clock::now();
    edit_seconds += std::chrono::duration<double>(t1 - t0).count();
    state.PauseTiming();
    state.counters["sweeps"] = numiter;  // 2: the second finds nothing pending
    recalc_full = 1;
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(recalc());
    auto t3 = std::chrono::steady_clock::now();
    full_seconds += std::chrono::duration<double>(t3 - t2).count();
    bench_enter_number(a0, ++v);  // the full sweeps of the same edit: all change, then none
    auto t4 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(recalc());
    auto t5 = std::chrono::steady_clock::now();
    full_edit_seconds += std::chrono::duration<double>(t5 - t4).count();
    recalc_full = 0;
    recalc();  // the index is built again, away from the timed part
    state.ResumeTiming();
  }
  state.counters["edit_over_one_sweep"] = edit_seconds / full_seconds;
  // Against a full sweep in which every value changes, as in the edit: what the
  // pending sweep adds to evaluating and storing each value.
  state.counters["edit_over_changing_sweep"] = edit_seconds / (full_edit_seconds - full_seconds);
  state.counters["full_sweep_us"] = full_seconds * 1e6 / static_cast<double>(state.iterations());
  recalc_full = 1;
}
BENCHMARK(BM_EditFeedsAll)->Arg(100000)->Unit(benchmark::kMicrosecond);

// 10^5 numbers in A0:D24999 and ten sums over nearly all of them, each range too
// large to be linked cell by cell, beside a number with one reader. The edit
// changes that number (argument 0: the sums cost nothing) or one of the summed
// numbers (argument 1: the ten sums and nothing else are evaluated).
static void BM_EditBigRanges(benchmark::State &state) {
  reset_sheet();
  recalc_full = 0;
  enum { ROWS = 25000, COLS = 4, SUMS = 10 };
  for (int r = 0; r < ROWS; r++)
    for (int c = 0; c < COLS; c++)
      bench_enter_number(lookup_cell(r, c), r + c);
  for (int i = 0; i < SUMS; i++) {
    RangeRef range{{0, lookup_cell(i, 0)}, {0, lookup_cell(ROWS - 1, COLS - 1)}};
    assign_formula(lookup_cell(i, COLS + 1), new_range_node(OP_SUM, range));
  }
  bench_enter_number(lookup_cell(0, COLS + 3), 1);
  assign_formula(lookup_cell(1, COLS + 3), new_node(OP_MUL, bench_ref(0, COLS + 3), new_number_node(OP_NUMBER, 2)));
  bench_time_edits(state, state.range(0) ? lookup_cell(ROWS / 2, 1) : lookup_cell(0, COLS + 3));
}
BENCHMARK(BM_EditBigRanges)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One row inserted in the middle of the scale sheet of 10^6 formulas, and the
// recalculation after it; the row is deleted again, away from the timed part.
static void BM_InsertRow(benchmark::State &state) {
  long cells = state.range(0);
  bench_build_sheet(FORM_SCALE, cells);
  recalc_full = 0;
  recalc();
  int rows = static_cast<int>(cells / BENCH_FORMULA_COLS);
  double command_seconds = 0;
  for (auto _ : state) {
    cursor_row = rows / 2;
    auto t0 = std::chrono::steady_clock::now();
    insert_rows(1);
    command_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(recalc());
    state.PauseTiming();
    delete_rows(1);
    recalc();
    state.ResumeTiming();
  }
  state.counters["command_us"] = command_seconds * 1e6 / static_cast<double>(state.iterations());
  state.counters["sweeps"] = numiter;
  recalc_full = 1;
}
BENCHMARK(BM_InsertRow)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A chain of 10^6 formulas down column A (each the one above plus 1), and at row
// 9 or row 999,999 a number in B read by one formula in C: an edit of it costs the
// same at either row (the index and the sweep go by place, not by row count).
static void BM_EditInTallChain(benchmark::State &state) {
  int row = static_cast<int>(state.range(0));
  reset_sheet();
  recalc_full = 0;
  enum { CHAIN_ROWS = 1000000 };
  bench_enter_number(lookup_cell(0, 0), 1);
  for (int r = 1; r < CHAIN_ROWS; r++)
    assign_formula(lookup_cell(r, 0), new_node(OP_ADD, bench_ref(r - 1, 0), new_number_node(OP_NUMBER, 1)));
  Cell *number = lookup_cell(row, 1);
  bench_enter_number(number, 1);
  assign_formula(lookup_cell(row, 2), new_node(OP_MUL, bench_ref(row, 1), new_number_node(OP_NUMBER, 2)));
  bench_time_edits(state, number);
}
BENCHMARK(BM_EditInTallChain)->Arg(9)->Arg(999999)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

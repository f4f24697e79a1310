// Figures for the cell table and the lexer: lookup_cell against a raw two-level
// array read (in a small table and in one of a million rows), creating a million cells, tokenising a million formula lines, and a
// count of heap calls showing that re-entering formulas reuses freed records.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "formula/expr.h"
#include "formula/lexer.h"
#include "sheet/sheet.h"
#include "heap_count.h"
#include "sheet_fixture.h"

// A 1000-row, 500-column block of cells (the table stops at 702 columns).
static void bench_fill_block(int rows, int cols) {
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++)
      lookup_cell(r, c);
}

// --- lookup against a raw read ---

static void BM_LookupExistingCell(benchmark::State &state) {
  reset_sheet();
  bench_fill_block(100, 30);
  unsigned i = 0;
  uintptr_t seen = 0;  // every read cell folded in, so that each slot is loaded
  for (auto _ : state) {
    seen ^= uintptr_t(lookup_cell(int(i % 100), int((i / 100) % 30)));
    benchmark::DoNotOptimize(seen);
    i += 7;
  }
}
BENCHMARK(BM_LookupExistingCell);

static void BM_RawTwoLevelRead(benchmark::State &state) {
  reset_sheet();
  bench_fill_block(100, 30);
  unsigned i = 0;
  uintptr_t seen = 0;
  for (auto _ : state) {
    Cell ***rows = table.rows;
    benchmark::DoNotOptimize(rows);
    seen ^= uintptr_t(rows[i % 100][(i / 100) % 30]);
    benchmark::DoNotOptimize(seen);
    i += 7;
  }
}
BENCHMARK(BM_RawTwoLevelRead);

// The same in a table of 10^6 rows x 10 columns, read at places spread over all
// of it (the reads miss the caches, as a tall sheet's do). Each read is folded into
// a value the benchmark keeps: a pointer only passed on could be left unread.
static void bench_tall_reads(benchmark::State &state, bool raw) {
  reset_sheet();
  enum { ROWS = 1000000, COLS = 10 };
  bench_fill_block(ROWS, COLS);
  unsigned i = 0;
  uintptr_t seen = 0;
  for (auto _ : state) {
    int r = int((i * 2654435761u) % ROWS), c = int(i % COLS);
    seen ^= uintptr_t(raw ? table.rows[r][c] : lookup_cell(r, c));
    benchmark::DoNotOptimize(seen);
    i++;
  }
}
static void BM_LookupTallTable(benchmark::State &state) { bench_tall_reads(state, false); }
static void BM_RawReadTallTable(benchmark::State &state) { bench_tall_reads(state, true); }
BENCHMARK(BM_LookupTallTable);
BENCHMARK(BM_RawReadTallTable);

// --- creating a million cells ---

static void BM_CreateMillionCells(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    reset_sheet();
    state.ResumeTiming();
    bench_fill_block(2000, 500);
  }
  state.SetItemsProcessed(state.iterations() * 2000 * 500);
  state.counters["ns_per_cell"] =
      benchmark::Counter(double(state.iterations()) * 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreateMillionCells)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- tokenising ---

static void BM_TokeniseMillionLines(benchmark::State &state) {
  reset_sheet();
  long tokens = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000000; i++) {
      memcpy(line_buf, "let B12 = A12*2+@sum(A0:A12)", 29);
      line_pos = 0;
      while (next_token() != TOK_EOL)
        tokens++;
    }
  }
  benchmark::DoNotOptimize(tokens);
  state.SetItemsProcessed(state.iterations() * 1000000);
  state.counters["ns_per_line"] =
      benchmark::Counter(double(state.iterations()) * 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["tokens_per_line"] = double(tokens) / (double(state.iterations()) * 1e6);
}
BENCHMARK(BM_TokeniseMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- re-entering formulas ---

// The tree the grammar builds for B<row> = A<row>*2+@sum(A0:A<row>).
static ExprNode *bench_formula(int row) {
  ExprNode *a = new_ref_node(OP_REF, CellRef{0, lookup_cell(row, 0)});
  ExprNode *times = new_node(OP_MUL, a, new_number_node(OP_NUMBER, 2));
  RangeRef r{{0, lookup_cell(0, 0)}, {0, lookup_cell(row, 0)}};
  return new_node(OP_ADD, times, new_range_node(OP_SUM, r));
}

// One round of entering: the sheet is erased (cells and nodes go to the free
// lists) and 1000 formulas are entered again into fresh cells.
static void bench_enter_formulas() {
  erase_database();
  for (int row = 0; row < 1000; row++) {
    Cell *c = lookup_cell(row, 1);
    c->expr = bench_formula(row);
  }
}

static void BM_ReenterFormulasHeapCalls(benchmark::State &state) {
  reset_sheet();
  bench_enter_formulas();  // warm-up fills the free lists
  long calls = 0;
  for (auto _ : state) {
    long before = heap_calls;
    counting = true;
    bench_enter_formulas();
    counting = false;
    calls += heap_calls - before;
  }
  state.counters["heap_calls_after_warmup"] = BENCH_COUNTS_HEAP ? double(calls) : -1.0;
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReenterFormulasHeapCalls);

BENCHMARK_MAIN();

// Timings of the row and range commands on large sheets: deleting and inserting one
// row at the top, and copying a block. Each runs at several sizes; the time should grow
// linearly with the number of cells moved. Rows are limited by the 16-bit row field,
// so the tall sheets have 8,000 to 32,000 rows of 10 columns (above a few MB the
// per-cell cost rises with cache misses, not with the algorithm).
#include <benchmark/benchmark.h>
#include "bench_sheet.h"
#include "formula/expr.h"
#include "session/session.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

namespace {

constexpr int SHEET_COLS = 10;

void BM_DeleteTopRow(benchmark::State &state) {
  bench_sum_rows_sheet((int)state.range(0), SHEET_COLS);
  for (auto _ : state) {
    cursor_row = 0;
    delete_rows(1);
    state.PauseTiming();
    pull_rows();  // puts the row back for the next round
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * SHEET_COLS);
}

void BM_InsertTopRow(benchmark::State &state) {
  bench_sum_rows_sheet((int)state.range(0), SHEET_COLS);
  for (auto _ : state) {
    cursor_row = 0;
    insert_rows(1);
    state.PauseTiming();
    delete_rows(1);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * SHEET_COLS);
}

// Copies the block A0:J(rows-1) beside itself, to L0.
void BM_CopyBlock(benchmark::State &state) {
  int rows = (int)state.range(0);
  bench_sum_rows_sheet(rows, SHEET_COLS);
  Cell *s1 = lookup_cell(0, 0), *s2 = lookup_cell(rows - 1, SHEET_COLS - 1);
  Cell *d1 = lookup_cell(0, SHEET_COLS + 1), *d2 = lookup_cell(rows - 1, 2 * SHEET_COLS);
  for (auto _ : state) {
    copy_range(d1, d2, s1, s2);
    state.PauseTiming();
    flush_pull_buffer();  // the overwritten copies would pile up there
    d1 = lookup_cell(0, SHEET_COLS + 1);
    d2 = lookup_cell(rows - 1, 2 * SHEET_COLS);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows * SHEET_COLS);
}

BENCHMARK(BM_DeleteTopRow)->Arg(8000)->Arg(16000)->Arg(32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertTopRow)->Arg(8000)->Arg(16000)->Arg(32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyBlock)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

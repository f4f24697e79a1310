// Timings of sort and filter over the rows of a range of 3 columns: numbers, labels,
// and a mix of numbers, labels and empty cells, in a random order made by a fixed
// generator; one key, and two keys of which the first is half ties. The sheet is
// built afresh (not timed) before every sort, so each one sorts the same disorder.
// Rows are limited by the 16-bit row field: 10,000 and 32,000 rows here.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdint>
#include "formula/filter_rows.h"
#include "formula/formula.h"
#include "sheet/data_tools.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"
#include "sheet_fixture.h"

namespace {

enum SheetKind { NUMBERS, LABELS, MIXED };

uint64_t bench_random(uint64_t *state) {
  *state = *state * 6364136223846793005ull + 1442695040888963407ull;
  return *state >> 33;
}

void put_word(Cell *cell, uint64_t *state) {
  char word[9];
  for (int i = 0; i < 8; i++)
    word[i] = char((i == 0 && bench_random(state) % 2 ? 'A' : 'a') + bench_random(state) % 26);
  word[8] = '\0';
  set_label(cell, word, -1);
}

void put_number(Cell *cell, uint64_t *state) {
  cell->value = double(bench_random(state) % 1000000) / 7.0;
  cell->flags |= CELL_VALID;
}

void build_sheet(int rows, SheetKind kind) {
  reset_sheet();
  uint64_t state = 12345;
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < 3; c++) {
      int what = kind == MIXED ? int(bench_random(&state) % 3) : int(kind);
      if (what == NUMBERS)
        put_number(lookup_cell(r, c), &state);
      else if (what == LABELS)
        put_word(lookup_cell(r, c), &state);
    }
  modified = changed_count = redraw_all = 0;
}

void sort_bench(benchmark::State &state, SheetKind kind, const char *keys, bool with_undo) {
  int rows = int(state.range(0));
  SortKey k[SORT_MAX_KEYS];
  const char *problem = "";
  int n = sort_keys_read(keys, k, &problem);
  for (auto _ : state) {
    state.PauseTiming();
    build_sheet(rows, kind);
    if (with_undo)
      undo_enable(1);
    Cell *c1 = lookup_cell(0, 0), *c2 = lookup_cell(rows - 1, 2);
    state.ResumeTiming();
    if (with_undo)
      undo_begin_step("sort");
    sort_range(c1, c2, k, n);
    if (with_undo)
      undo_end_step();
    state.PauseTiming();
    undo_enable(0);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_SortNumbers(benchmark::State &state) { sort_bench(state, NUMBERS, "A", false); }
void BM_SortLabels(benchmark::State &state) { sort_bench(state, LABELS, "A", false); }
void BM_SortMixed(benchmark::State &state) { sort_bench(state, MIXED, "A", false); }
void BM_SortMixedTwoKeysDesc(benchmark::State &state) { sort_bench(state, MIXED, "B desc, A", false); }
// As the window program runs it: the before-images of the moved cells recorded.
void BM_SortNumbersRecorded(benchmark::State &state) { sort_bench(state, NUMBERS, "A", true); }

// A condition on the row's first cell, relative, against a fixed cell.
void BM_FilterNumbers(benchmark::State &state) {
  int rows = int(state.range(0));
  build_sheet(rows, NUMBERS);
  Cell *bound = lookup_cell(0, 4);
  bound->value = 70000.0;  // about half the rows hold more
  bound->flags |= CELL_VALID;
  ExprNode *condition = new_node(OP_GT, new_ref_node(OP_REF, CellRef{0, lookup_cell(0, 0)}),
                                 new_ref_node(OP_REF, CellRef{FIXED_ROW | FIXED_COL, bound}));
  Cell *c1 = lookup_cell(0, 0), *c2 = lookup_cell(rows - 1, 2);
  for (auto _ : state)
    filter_range(c1, c2, condition);
  free_expr(condition);
  state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_SortNumbers)->Arg(10000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortLabels)->Arg(10000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortMixed)->Arg(10000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortMixedTwoKeysDesc)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortNumbersRecorded)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterNumbers)->Arg(10000)->Arg(32000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

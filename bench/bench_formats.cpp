// Costs of the number formatters (per call) and of the listing and table exports
// of a 10,000 x 10 sheet of numbers and labels written to /dev/null.
#include <benchmark/benchmark.h>
#include <cstdio>
#include "files/files.h"
#include "format/format.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

// Two loops time a formatter on a value that moves on every call, so the same number is not
// formatted over and over. Two others fill a sheet once before timing, then write its whole used
// range on each pass.
static void BM_column_kind(benchmark::State &state) {
  int kind = static_cast<int>(state.range(0));
  char buf[1024];
  double v = 1234.5678;
  for (auto _ : state) {
    format_column_value(kind, 12, 3, v, buf, sizeof buf);
    benchmark::DoNotOptimize(buf);
    v += 1.25;
  }
}
// DenseRange includes both ends, so the formatter runs once for each integer kind from FMT_FIXED
// to FMT_ENG_EXPONENT.
BENCHMARK(BM_column_kind)->DenseRange(FMT_FIXED, FMT_ENG_EXPONENT);

static void BM_picture(benchmark::State &state) {
  static const char *const pictures[] = {"#,##0.00", "0.0%", "#.##E+00", "#,##0;(#,##0)"};
  const char *picture = pictures[state.range(0)];
  char buf[1024];
  double v = -1234567.891;
  for (auto _ : state) {
    format_picture(picture, v, buf, sizeof buf);
    benchmark::DoNotOptimize(buf);
    // The first 352,734 calls format negative numbers and later ones positive, so a long run
    // covers both signs.
    v += 3.5;
  }
  state.SetLabel(picture);
}
BENCHMARK(BM_picture)->DenseRange(0, 3);

static void export_sheet() {
  reset_sheet();
  for (int r = 0; r < 10000; r++)
    for (int c = 0; c < 10; c++) {
      Cell *cell = lookup_cell(r, c);
      // Columns 2, 5 and 8 hold labels: 30,000 labels beside 70,000 numbers.
      if (c % 3 == 2) {
        cell->label = zarnxstrdup("a label that spills");
        cell->flags |= CELL_LEFT;
      } else {
        cell->value = r * 10.5 + c;
        cell->flags |= CELL_VALID;
      }
    }
}

static void BM_listing(benchmark::State &state) {
  export_sheet();
  for (auto _ : state)
    printfile("/dev/null", 0, 0, table.last_row, table.last_col);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_listing)->Unit(benchmark::kMillisecond);

static void BM_table_latex(benchmark::State &state) {
  export_sheet();
  tblstyle = 2;
  for (auto _ : state)
    write_table("/dev/null", 0, 0, table.last_row, table.last_col);
  // The style is global and would otherwise carry over into later benchmarks in this process.
  tblstyle = 0;
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_table_latex)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

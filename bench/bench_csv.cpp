// Costs of comma-separated text: reading 100,000 fields into an empty sheet,
// writing the same range as text (what a copy to the clipboard does), and the
// number text alone for typed and for computed values.
#include <benchmark/benchmark.h>
#include <string>
#include "files/csv.h"
#include "files/exchange_number.h"
#include "formula/lexer.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

// 10,000 records of 10 fields: numbers as typed, numbers with 17 digits, labels.
static std::string csv_sample() {
  std::string text;
  char field[64];
  for (int r = 0; r < 10000; r++) {
    for (int c = 0; c < 10; c++) {
      if (c % 3 == 0)
        snprintf(field, sizeof field, "%d.25", r * 10 + c);
      else if (c % 3 == 1)
        snprintf(field, sizeof field, "%.17g", (r + 1.0) / (c + 2.0));
      else
        snprintf(field, sizeof field, "\"label, %d\"", r);
      text += field;
      text += c < 9 ? ',' : '\n';
    }
  }
  return text;
}

static void BM_csv_read(benchmark::State &state) {
  std::string text = csv_sample();
  for (auto _ : state) {
    state.PauseTiming();
    reset_sheet();
    state.ResumeTiming();
    CsvResult r;
    csv_put_text(text.data(), text.size(), ',', 0, 0, &r);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_csv_read)->Unit(benchmark::kMillisecond);

static void BM_csv_write(benchmark::State &state) {
  std::string text = csv_sample();
  reset_sheet();
  CsvResult r;
  csv_put_text(text.data(), text.size(), ',', 0, 0, &r);
  for (auto _ : state) {
    size_t n;
    char *out = csv_range_text(0, 0, table.last_row, table.last_col, '\t', &n);
    benchmark::DoNotOptimize(out);
    zarnxfree(out);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_csv_write)->Unit(benchmark::kMillisecond);

static void BM_number_text(benchmark::State &state) {
  double typed, computed = 1.0 / 3;
  scan_number("123.45", &typed);
  double v = state.range(0) ? computed : typed;
  char buf[EXCHANGE_NUMBER_SIZE];
  for (auto _ : state) {
    exchange_number_text(v, buf);
    benchmark::DoNotOptimize(buf);
  }
  state.SetLabel(state.range(0) ? "1/3" : "typed 123.45");
}
BENCHMARK(BM_number_text)->DenseRange(0, 1);

BENCHMARK_MAIN();

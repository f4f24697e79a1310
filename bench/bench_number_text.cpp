// Cost of writing one number as the command language reads it back (per call):
// a number whose "%.15g" text reads back, and numbers that need the search, by
// their size: ordinary, tiny (whose fraction is written out) and huge (for which
// the nearest text is sought).
#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>
#include "formula/number_text.h"

// Values of one kind: 0 typed (1.25 steps), 1 quotients, 2 below 1e-100, 3 above 1e100.
static std::vector<double> bench_values(int kind) {
  std::mt19937_64 random(7);
  std::vector<double> values;
  for (int i = 0; i < 64; i++) {
    double q = double(1 + random() % 9999) / double(1 + random() % 997);
    switch (kind) {
      case 0: values.push_back(1.25 * i); break;
      case 1: values.push_back(q); break;
      case 2: values.push_back(q * 1e-150); break;
      default: values.push_back(q * 1e150); break;
    }
  }
  return values;
}

static void BM_number_text(benchmark::State &state) {
  static const char *const labels[] = {"typed", "quotients", "tiny", "huge"};
  std::vector<double> values = bench_values(int(state.range(0)));
  char text[NUMBER_TEXT_SIZE];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(number_text(values[i++ % values.size()], text));
  }
  state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_number_text)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

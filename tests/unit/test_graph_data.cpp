// The headless side of the graphs: typed limits and labels, scales, pixel mapping,
// the bar and pie geometry, and the fixed drawing data.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include "graphs/graphs.h"
#include "session/fill_patterns.h"

// Checks the graph code by its returned numbers alone, with no window or fixture. Scales made by
// graph_round_scale from a minimum and a maximum are handed on to graph_px and graph_py, which
// turn values into pixels; limits, column letters, bars, slices and patterns are checked by
// separate calls. The settings live in one global, graph, which the first test dirties before
// resetting it, so that a reset that did nothing would fail.
TEST(GraphSettings, ResetGivesStartUpValues) {
  graph.type = 'P';
  graph.ranges[3].label[0] = 'C';
  graph.formats[2] = 'N';
  graph_settings_reset();
  EXPECT_EQ(graph.type, 'L');
  for (int r = 0; r < GRAPH_RANGES; r++) {
    EXPECT_FALSE(graph_range_defined(r)) << r;
    EXPECT_EQ(graph.formats[r], 'B') << r;
  }
  EXPECT_EQ(graph.grid, 'C');
  EXPECT_EQ(graph.scale_mode[0], 'A');
  EXPECT_EQ(graph.scale_mode[1], 'A');
  EXPECT_EQ(graph.skip, 0);
  EXPECT_EQ(graph.valid_ranges, 0);
}

// Blanks and one sign may come first, and reading stops at the first character that doesn't fit.
// No exponent is read, so "-2.5e3" gives -2.5, and text without digits gives 0.
TEST(GraphSettings, ParseLimit) {
  struct Case {
    const char *text;
    double value;
  } cases[] = {
      {"12", 12},        {"  -2.5e3", -2.5},  {"+0.25", 0.25}, {"\t\n7.", 7},
      {"", 0},           {"abc", 0},          {"-", 0},        {"3.14159x", 3.14159},
      {"1000000", 1e6},  {"-.5", -0.5},
  };
  for (const Case &c : cases)
    EXPECT_DOUBLE_EQ(parse_limit(c.text), c.value) << c.text;
}

// Letters count from a = 0 in either case: "ZZ" is 26 * 26 + 25 = 701. Empty text or a digit
// anywhere gives -1.
TEST(GraphSettings, ColumnLabels) {
  struct Case {
    const char *label;
    int column;
  } cases[] = {{"b", 1}, {"B", 1}, {"aa", 26}, {"z", 25}, {"ZZ", 701}, {"1", -1}, {"", -1}, {"a1", -1}};
  for (const Case &c : cases)
    EXPECT_EQ(graph_label_column(c.label), c.column) << c.label;
}

// For 0.37 to 9.2 the span is 8.83 and its decade 1, so the ends move out to 0 and 10. Equal ends
// are widened by one percent of their size; for -5 that must not swap them.
TEST(GraphScale, AutomaticScaleRounding) {
  struct Case {
    const char *name;
    double min, max, want_min, want_max;
  } cases[] = {
      {"equal values widen by one percent", 100, 100, 99, 101},
      {"zero to ten stays", 0, 10, 0, 10},
      {"rounds outward to the span's decade", 0.37, 9.2, 0, 10},
      {"small span", 1.234, 1.239, 1.234, 1.239},
      {"both zero widen to -1..1", 0, 0, -1, 1},
      {"equal negatives stay ordered", -5, -5, -5.05, -4.95},
  };
  for (const Case &c : cases) {
    AxisScale s = graph_round_scale(c.min, c.max);
    EXPECT_NEAR(s.min, c.want_min, 1e-9) << c.name;
    EXPECT_NEAR(s.max, c.want_max, 1e-9) << c.name;
    EXPECT_GT(s.span, 0) << c.name;
  }
}

TEST(GraphScale, NonFiniteEndsGiveAUsableScale) {
  AxisScale s = graph_round_scale(-INFINITY, NAN);
  EXPECT_TRUE(std::isfinite(s.span));
  EXPECT_GT(s.span, 0);
}

TEST(GraphScale, PowerOfTen) {
  EXPECT_DOUBLE_EQ(graph_power_of_ten(0), 1);
  EXPECT_DOUBLE_EQ(graph_power_of_ten(2.7), 100);
  EXPECT_DOUBLE_EQ(graph_power_of_ten(-1), 0.1);
  EXPECT_DOUBLE_EQ(graph_power_of_ten(INFINITY), 1);  // no endless loop
}

// The x axis covers 450 pixels from 100, so 5 of 10 lands at 100 + 225. The y axis runs upwards
// from 450 over 350 pixels, so 3 of 10 is 450 - 105 = 345.
TEST(GraphScale, PixelMapping) {
  AxisScale xs = graph_round_scale(0, 10);
  EXPECT_EQ(graph_px(xs, 0), 100);
  EXPECT_EQ(graph_px(xs, 10), 550);
  EXPECT_EQ(graph_px(xs, 5), 325);
  EXPECT_EQ(graph_py(xs, 0), 450);
  EXPECT_EQ(graph_py(xs, 10), 100);
  EXPECT_EQ(graph_py(xs, 3), 345);
}

TEST(GraphGeometry, BarsAndStacks) {
  int bw = graph_bar_width(2, 3);
  EXPECT_EQ(bw, 71);
  // Two bars of 71 and a gap of 8 make a step of 150, so three groups fill the 450 pixels of the
  // axis.
  EXPECT_EQ(graph_bar_group_x(0, 2, bw), 100);
  EXPECT_EQ(graph_bar_group_x(1, 2, bw), 250);
  EXPECT_EQ(graph_bar_group_x(2, 2, bw), 400);
  int sw = graph_stack_width(4);
  EXPECT_EQ(sw, 107);
  // The step is the width 107 plus a gap of 5.
  int xs[] = {100, 212, 324, 436};
  for (int j = 0; j < 4; j++)
    EXPECT_EQ(graph_stack_x(j, sw), xs[j]) << j;
  EXPECT_EQ(graph_bar_width(1, 100), 0);  // too many values: no negative width
  EXPECT_EQ(graph_stack_width(0), 0);
}

// A slice label shows "%.1f" of this: never "-0.0" for a share that rounds to 0.
TEST(GraphGeometry, PiePercentIsNeverNegativeZero) {
  struct Case {
    double fraction, percent;
  } cases[] = {{0.25, 25}, {-0.0, 0}, {-1e-6, 0}, {-0.0004999, 0}, {-0.0006, -0.06}, {-0.5, -50}, {0, 0}};
  for (const Case &c : cases) {
    double p = graph_pie_percent(c.fraction);
    EXPECT_DOUBLE_EQ(c.percent, p) << c.fraction;
    char text[32];
    snprintf(text, sizeof text, "%.1f", p);
    // The comparison of doubles above takes -0.0 and 0 as equal, so only the printed text shows
    // the sign. A fraction of -0.0006 keeps its sign because it prints as -0.1.
    EXPECT_STRNE("-0.0", text) << c.fraction;
  }
}

// Degrees are rounded to a whole number before the multiplication by 64: 22.5 becomes 22 and gives
// 1408, not 1440, while 23.5 becomes 24 and gives 1536.
TEST(GraphGeometry, PieAnglesRoundHalfToEven) {
  struct Case {
    double degrees;
    int angle64;
  } cases[] = {{90, 5760}, {180, 11520}, {120, 7680}, {22.5, 1408}, {23.5, 1536}, {0, 0}, {-90, -5760}};
  for (const Case &c : cases)
    EXPECT_EQ(graph_pie_angle64(c.degrees), c.angle64) << c.degrees;
}

TEST(GraphPatterns, StippleSizesMatchTheirData) {
  // Pattern sizes are width x height with rows padded to whole bytes.
  int bytes[20] = {1, 2, 4, 32, 32, 4, 1, 7, 32, 7, 7, 4, 1, 4, 20, 32, 7, 32, 5, 32};
  for (int i = 0; i < 20; i++) {
    const Stipple &s = graph_pie_stipples[i];
    EXPECT_EQ((s.width + 7) / 8 * s.height, bytes[i]) << "pattern " << i + 1;
  }
  EXPECT_EQ(graph_pie_stipples[5].bits[0], 0xfe);
  EXPECT_EQ(graph_pie_stipples[19].bits[31], 0x8b);
}

TEST(GraphPatterns, SymbolsCloseWhereTheyShould) {
  // The square, the diamond and the triangle end where they started.
  for (int r : {0, 1, 2}) {
    int x = 0, y = 0;
    // Entry 0 is left out of the sum; the later entries are relative steps, which must cancel out
    // for the outline to close.
    for (int i = 1; i < graph_symbol_lengths[r]; i++) {
      x += graph_symbol_shapes[r][i].dx;
      y += graph_symbol_shapes[r][i].dy;
    }
    EXPECT_EQ(x, 0) << r;
    EXPECT_EQ(y, 0) << r;
  }
  EXPECT_EQ(graph_symbol_lengths[5], 12);
}

// The plots' drawing recorded by the fake graph window: the slices of the pie, the
// bars and stacks, the frame and the labels, for small sheets whose geometry can be
// worked out by hand; and the graph window's event loop.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "graphs/graphs.h"
#include "session/screen.h"
#include "window_fixture.h"

namespace {

struct GraphDrawingTest : ::testing::Test {
  void SetUp() override {
    reset_window_session();
    graph_settings_reset();
    redraw_screen();
  }
};

void set_range(int r, const char *label, int column, int first, int last) {
  snprintf(graph.ranges[r].label, sizeof graph.ranges[r].label, "%s", label);
  graph.ranges[r].column = column;
  graph.ranges[r].start_row = first;
  graph.ranges[r].end_row = last;
}

// The calls of one kind ("fill_arc", "fill" ...) recorded since the window opened.
std::vector<std::string> calls(const std::string &kind) {
  std::vector<std::string> found;
  for (const std::string &call : fake_window.graph)
    if (call.compare(0, kind.size() + 1, kind + " ") == 0)
      found.push_back(call);
  return found;
}

// View with the graph of that type: the ranges are checked, the plot opens.
void graph_view_type(char type) {
  graph.type = type;
  graph_view();
}

// Labels x, y, z in column A; values in column B.
void three_categories(double a, double b, double c) {
  run_line("leftstring A0 = \"x\"");
  run_line("leftstring A1 = \"y\"");
  run_line("leftstring A2 = \"z\"");
  char line[64];
  snprintf(line, sizeof line, "let B0 = %g", a);
  run_line(line);
  snprintf(line, sizeof line, "let B1 = %g", b);
  run_line(line);
  snprintf(line, sizeof line, "let B2 = %g", c);
  run_line(line);
  set_range(0, "a", 0, 0, 2);
  set_range(1, "b", 1, 0, 2);
}

TEST_F(GraphDrawingTest, TheWindowDrawsOnceExposedAndClosesAtAKey) {
  three_categories(1, 1, 2);
  fake_expose();
  fake_keys("q");
  graph_view_type('P');
  EXPECT_EQ(fake_window.graph.front(), "open PLEXA-Grapher (Pie Plot)");
  EXPECT_EQ(fake_window.graph.back(), "close");
  EXPECT_FALSE(fake_window.graph_is_open);
  // Drawn after the exposure and again after the key, before the window closes.
  EXPECT_EQ(calls("fill_arc").size(), 6u);
  EXPECT_TRUE(fake_window.events.empty());
}

TEST_F(GraphDrawingTest, PieSlicesFollowTheirSharesInTheirPatterns) {
  three_categories(1, 1, 2);
  fake_expose();
  fake_keys("q");
  graph_view_type('P');
  std::vector<std::string> slices = calls("fill_arc");
  ASSERT_EQ(slices.size(), 6u);
  slices.resize(3);
  // A quarter is 90 degrees, 5760 64ths; the half starts where the quarters end.
  EXPECT_EQ(slices, (std::vector<std::string>{
                        "fill_arc 175 155 300 300 0 5760 pattern 1",
                        "fill_arc 175 155 300 300 5760 5760 pattern 2",
                        "fill_arc 175 155 300 300 11520 11520 pattern 3",
                    }));
  EXPECT_EQ(calls("arc").back(), "arc 175 155 300 300 0 23040");
  // Labels sit 180 pixels out at the middle of their slice (45 and 270 degrees), the
  // left half's ending there; the baseline half a character lower.
  std::vector<std::string> labels = calls("string");
  EXPECT_NE(std::find(labels.begin(), labels.end(), "string 452 185 x (25.0%)"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "string 244 492 z (50.0%)"), labels.end());
}

TEST_F(GraphDrawingTest, BarsStandOnTheFrameInTheRangesPattern) {
  three_categories(1, 2, 4);
  graph.grid = 'C';  // no grid: nothing is cleared behind the bars
  fake_expose();
  fake_keys("q");
  graph_view_type('B');
  EXPECT_EQ(calls("rectangle").front(), "rectangle 100 100 450 350");
  std::vector<std::string> bars = calls("fill");
  ASSERT_EQ(bars.size(), 6u);
  bars.resize(3);
  // The scale runs from floor(1 - 0.1) = 0 to 4: a value of v is v * 350 / 4 high.
  int w = graph_bar_width(1, 3);
  char expected[3][80];
  snprintf(expected[0], sizeof expected[0], "fill %d 363 %d 87 pattern 1", graph_bar_group_x(0, 1, w), w);
  snprintf(expected[1], sizeof expected[1], "fill %d 275 %d 175 pattern 1", graph_bar_group_x(1, 1, w), w);
  snprintf(expected[2], sizeof expected[2], "fill %d 100 %d 350 pattern 1", graph_bar_group_x(2, 1, w), w);
  EXPECT_EQ(bars, (std::vector<std::string>{expected[0], expected[1], expected[2]}));
  EXPECT_TRUE(calls("clear").empty());
}

TEST_F(GraphDrawingTest, StacksStartOnTheFrameOneColumnPerLabel) {
  three_categories(1, 2, 4);
  graph.grid = 'C';
  fake_expose();
  fake_keys("q");
  graph_view_type('S');
  std::vector<std::string> bars = calls("fill");
  ASSERT_EQ(bars.size(), 6u);
  bars.resize(3);
  // Three columns of (450 - 3 * 5) / 3 = 145 pixels, 5 apart. The scale runs from
  // floor(1 - 0.1) = 0 to ceil(4 + 0.4) = 5: a value of v is round(v * 350 / 5) high.
  EXPECT_EQ(bars, (std::vector<std::string>{
                      "fill 100 380 145 70 pattern 1",
                      "fill 250 310 145 140 pattern 1",
                      "fill 400 170 145 280 pattern 1",
                  }));
}

TEST_F(GraphDrawingTest, XYPointsGetTheirRangesSymbolAndLinesBetweenThem) {
  run_line("let A0 = 1");
  run_line("let A1 = 2");
  run_line("let B0 = 10");
  run_line("let B1 = 20");
  set_range(0, "a", 0, 0, 1);
  set_range(1, "b", 1, 0, 1);
  fake_expose();
  fake_keys("q");
  graph_view_type('X');
  AxisScale xs = graph_round_scale(1, 2), ys = graph_y_scale_lines();
  int x0 = graph_px(xs, 1), y0 = graph_py(ys, 10), x1 = graph_px(xs, 2), y1 = graph_py(ys, 20);
  char first[80], line[80];
  // Range A's symbol is a square drawn from its top left corner.
  snprintf(first, sizeof first, "polyline %d,%d 4,0 0,4 -4,0 0,-4", x0 - 2, y0 - 2);
  snprintf(line, sizeof line, "line %d %d %d %d", x0, y0, x1, y1);
  std::vector<std::string> symbols = calls("polyline");
  ASSERT_GE(symbols.size(), 2u);
  EXPECT_EQ(symbols[0], first);
  std::vector<std::string> lines = calls("line");
  EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end());
}

TEST_F(GraphDrawingTest, WithAGridBarsClearWhatIsBehindThem) {
  three_categories(1, 2, 4);
  graph.grid = 'H';
  fake_expose();
  fake_keys("q");
  graph_view_type('B');
  EXPECT_EQ(calls("clear").size(), calls("fill").size());
}

// A bar or segment with no height is not drawn at all: the X server takes a clear
// of height 0 as "to the window's edge", which would erase the labels below.
TEST_F(GraphDrawingTest, BarsWithNoHeightDrawNothing) {
  for (char type : {'B', 'S'}) {
    reset_window_session();
    graph_settings_reset();
    redraw_screen();
    three_categories(1, 2, 4);
    run_line("let C0 = 3");
    run_line("let C1 = 0");  // the second segment of y has no height
    run_line("let C2 = 1");
    set_range(2, "c", 2, 0, 2);
    graph.grid = 'H';
    fake_expose();
    fake_keys("q");
    graph_view_type(type);
    ASSERT_FALSE(calls("fill").empty()) << type;
    for (const char *kind : {"clear", "fill", "rectangle"})
      for (const std::string &call : calls(kind)) {
        int x, y, w, h;
        ASSERT_EQ(sscanf(call.c_str() + strlen(kind), "%d %d %d %d", &x, &y, &w, &h), 4) << call;
        EXPECT_GT(h, 0) << type << ": " << call;
      }
  }
}

TEST_F(GraphDrawingTest, WithoutAnExposureNothingIsDrawn) {
  three_categories(1, 2, 4);
  fake_keys("q");
  graph_view_type('P');
  EXPECT_TRUE(calls("fill_arc").empty());
  EXPECT_EQ(fake_window.graph.back(), "close");
}

TEST_F(GraphDrawingTest, TheWindowManagersCloseOfTheGraphClosesOnlyTheGraph) {
  three_categories(1, 2, 4);
  fake_expose();
  WindowEvent close{};
  close.kind = EVENT_CLOSE;
  close.window = WINDOW_GRAPH;
  fake_window.events.push_back(close);
  graph_view_type('P');
  EXPECT_EQ(fake_window.graph.back(), "close");
  EXPECT_EQ(fake_window.quits, 0);
}

}  // namespace

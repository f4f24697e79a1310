// The messages of View over the fake window: one shown instead of a graph window
// stays on the top line after View has redrawn the sheet, until the next key; one
// shown before a window opens goes with the key that closes the window.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "graphs/graphs.h"
#include "session/screen.h"
#include "window_fixture.h"

namespace {

struct GraphMessagesTest : ::testing::Test {
  void SetUp() override {
    reset_window_session();
    graph_settings_reset();
    run_line("let A0 = 1");
    run_line("let A1 = 2");
    run_line("let B0 = 3");
    run_line("let B1 = 4");
    redraw_screen();
  }
};

void set_range(int r, const char *label, int column, int first, int last) {
  snprintf(graph.ranges[r].label, sizeof graph.ranges[r].label, "%s", label);
  graph.ranges[r].column = column;
  graph.ranges[r].start_row = first;
  graph.ranges[r].end_row = last;
}

TEST_F(GraphMessagesTest, AMessageInsteadOfAWindowStays) {
  struct Case {
    const char *name;
    char type;
    bool x_range;
    std::string message;
  };
  const Case cases[] = {
      {"a bar graph without X labels", 'B', true, "Not enough valid X labels"},
      {"a pie without X labels", 'P', true, "Not enough valid Labels (X values)"},
      {"no range at all", 'X', false, "Not enough valid ranges defined."},
  };
  for (const Case &c : cases) {
    SetUp();
    if (c.x_range) {
      set_range(0, "a", 0, 0, 1);
      set_range(1, "b", 1, 0, 1);
    }
    graph.type = c.type;
    graph_view();
    EXPECT_EQ(fake_window.graph_opens, 0) << c.name;
    EXPECT_EQ(fake_row(0), c.message) << c.name;
    EXPECT_EQ(fake_row(4), "0         1.00      3.00") << c.name;  // the sheet redrawn
  }
}

// Different messages of one View each show for a second; the last one stays.
TEST_F(GraphMessagesTest, EachMessageIsSeenAndTheLastStays) {
  run_line("erase B0:B1");
  run_line("label B0 = \"no number\"");
  run_line("label B1 = \"nor here\"");
  set_range(0, "a", 0, 0, 1);
  set_range(1, "b", 1, 0, 1);
  graph.type = 'X';
  fake_window.flushed_top.clear();
  graph_view();
  EXPECT_EQ(fake_row(0), "Not enough valid ranges defined.");
  // Two cells not numbers: their message once, then the two others.
  std::vector<std::string> shown;
  for (const std::string &top : fake_window.flushed_top)
    if (shown.empty() || shown.back() != top)
      shown.push_back(top);
  const std::vector<std::string> expected = {
      "Invalid numeric cell in range A", "Range A ignored.", "Not enough valid ranges defined."};
  EXPECT_EQ(shown, expected);
}

// A message before the plot opens is taken away by the key that closes it.
TEST_F(GraphMessagesTest, AMessageBeforeTheWindowGoesWithItsKey) {
  run_line("erase B1");
  run_line("label B1 = \"no number\"");
  set_range(0, "a", 0, 0, 1);
  set_range(1, "b", 1, 0, 1);
  graph.type = 'X';
  fake_expose();
  fake_keys("q");  // closes the graph window
  fake_window.flushed_top.clear();
  graph_view();
  EXPECT_EQ(fake_window.graph_opens, 1);
  ASSERT_FALSE(fake_window.flushed_top.empty());
  EXPECT_EQ(fake_window.flushed_top[0], "Invalid numeric cell in range A");
  EXPECT_EQ(fake_row(0), "A0 (10 2 0) [1]");
}

}  // namespace

// Pathological but valid sheets that must be handled in bounded time and space:
// reference chains ten thousand cells long, a row of 702 spilling labels, deeply
// nested formulas and files that load themselves.
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <string>
#include "eval_trees.h"
#include "formula/lexer.h"
#include "formula/parser.h"
#include "test_export_support.h"

using namespace tree;

namespace {

enum { CHAIN = 10000 };

struct BoundedSheet : ExportTest {};

// A(i) = A(i-1)+1 for i from 1 (forward) or A(i) = A(i+1)+1 (backward) over CHAIN rows.
static void build_chain(bool forward) {
  for (int r = 0; r < CHAIN; r++) {
    Cell *c = lookup_cell(r, 0);
    int next = forward ? r - 1 : r + 1;
    c->expr = next < 0 || next >= CHAIN ? n(0) : op(OP_ADD, ref(next, 0), n(1));
    c->flags |= CELL_VALID;
  }
}

TEST_F(BoundedSheet, ForwardReferenceChainSettlesInOneSweep) {
  build_chain(true);
  recalc();
  EXPECT_EQ(CHAIN - 1, lookup_cell(CHAIN - 1, 0)->value);
  EXPECT_EQ(2, numiter);  // one sweep that changes, one that finds nothing
  EXPECT_TRUE(fake_ui.messages.empty());
}

TEST_F(BoundedSheet, BackwardReferenceChainStopsAtTheIterationLimit) {
  build_chain(false);
  recalc();
  // A cell d rows above the chain's end holds d once d sweeps have passed it.
  EXPECT_EQ(3, lookup_cell(CHAIN - 1 - 3, 0)->value);
  EXPECT_EQ(iterations, lookup_cell(0, 0)->value);
  EXPECT_EQ(std::vector<std::string>{"Still changing after 9 iterations"}, fake_ui.messages);
}

// Labels of 15 characters in the even columns of row 0, A to ZY; every one spills
// into the empty odd column after it, the last one (ZY) into ZZ, the last column.
TEST_F(BoundedSheet, ListingOfARowOf702ColumnsWithSpillingLabels) {
  std::string expect;
  for (int c = 0; c < MAX_TABLE_COLS; c += 2) {
    std::string text = std::string("label of ") + column_name(c);
    text.resize(15, '.');
    label(0, c, text.c_str(), ALIGN_LEFT);
    expect += text + std::string(2 * DEFAULT_COL_WIDTH - 15, ' ');
  }
  std::string out = path("wide.asc");
  printfile(out.c_str(), 0, 0, 0, MAX_TABLE_COLS - 1);
  EXPECT_EQ(expect + "\n", read_text(out));
}

static int run_line(const std::string &text) {
  snprintf(line_buf, LINE_BUF_SIZE, "%s", text.c_str());
  line_pos = 0;
  return parse_line();
}

static std::string nested(int depth) {
  return "let A0 = " + std::string(depth, '(') + "1" + std::string(depth, ')');
}

TEST_F(BoundedSheet, NestingPastTheLimitIsRefusedCleanly) {
  std::string line = nested(200);
  EXPECT_EQ(1, run_line(line));
  // The error points after the parenthesis that went one level too deep.
  size_t at = strlen("let A0 = ") + MAX_NESTING + 1;
  EXPECT_EQ(std::vector<std::string>{"yacc stack overflow: " + line.substr(0, at) + "<=" + line.substr(at)},
            fake_ui.notes);
  const Cell *a0 = cell_peek(0, 0);
  EXPECT_TRUE(!a0 || (!a0->expr && !(a0->flags & CELL_VALID)));
  fake_ui_reset();
  EXPECT_EQ(0, run_line(nested(100)));
  EXPECT_EQ(1, lookup_cell(0, 0)->value);
  EXPECT_TRUE(fake_ui.notes.empty());
}

static void write_lines(const std::string &file, const std::string &text) {
  std::ofstream(file) << text;
}

// A file that merges itself, and two files that merge each other: the merge of a
// file already being loaded is refused with one message; the lines around it run.
TEST_F(BoundedSheet, FilesThatLoadThemselvesAreRefused) {
  std::string self = path("self.plx"), a = path("a.plx"), b = path("b.plx");
  write_lines(self, "let A0 = 1\nmerge \"" + self + "\"\nlet A1 = 2\n");
  write_lines(a, "let B0 = 1\nmerge \"" + b + "\"\n");
  write_lines(b, "let B1 = 2\nmerge \"" + a + "\"\n");
  struct { const char *name; std::string file, refused; int row, col; } cases[] = {
      {"itself", self, self, 1, 0},
      {"each other", a, a, 1, 1},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    reset_sheet();
    load_file(c.file.c_str(), 0);
    EXPECT_EQ(0, loading_depth);
    EXPECT_EQ(2, lookup_cell(c.row, c.col)->value);
    EXPECT_EQ(fake_ui.messages,
              std::vector<std::string>{"File \"" + c.refused + "\" is already being loaded, not read again"})
        << "refused at once, before any nesting limit";
  }
}

}  // namespace

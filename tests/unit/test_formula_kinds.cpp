// Formulas of every node kind, each through everything that walks or rebuilds a
// tree: typed into a cell, printed as a save writes it, copied with offsets,
// saved and loaded, undone and redone; the values and texts are those the sheet
// gave when every node took one size. Then the bytes each kind of formula takes.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include "database_text.h"
#include "fake_ui.h"
#include "formula/expr.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"
#include "sheet_fixture.h"
#include "test_files.h"

namespace {

const char *const DATA =
    "let A0 = 3\n"
    "let B0 = 4\n"
    "label C0 = \"ab\"\n"
    "let A1 = 1\n"
    "let B1 = 2\n"
    "let C1 = 3\n"
    "let D1 = 4\n"
    "let E1 = 5\n"
    "let A2 = 10\n"
    "let B2 = 20\n"
    "let A3 = 1\n"
    "let A4 = 2\n"
    "let A5 = 3\n"
    "label B3 = \"x\"\n"
    "label B4 = \"y\"\n"
    "label B5 = \"z\"\n"
    "let C3 = 7\n"
    "let C4 = 8\n"
    "let C5 = 9\n"
    "define \"block\" A1:E1\n";

struct Case {
  const char *kind;     // let or label
  const char *typed;    // as typed into K5
  const char *printed;  // K5's formula as a save writes it
  const char *moved;    // after copy L7:L7 K5:K5 (two rows down, one column right)
  const char *value;    // K5's number (shortest text) or label
};

const Case CASES[] = {
      {"let", "1.5", "1.5", "1.5", "1.5"},
      {"let", "1e20", "1e+20", "1e+20", "1e+20"},
      {"let", "0.1", "0.1", "0.1", "0.1"},
      {"let", "-2^2", "4", "4", "4"},
      {"let", "-A0", "-A0", "-B2", "-3"},
      {"label", "\"ab\"", "\"ab\"", "\"ab\"", "ab"},
      {"label", "\"q\\\"uote\"", "\"q\\\"uote\"", "\"q\\\"uote\"", "q\\\"uote"},
      {"label", "\"ab\"#C0", "\"ab\"#C0", "\"ab\"#D2", "abab"},
      {"label", "@substr(C0,1,1)#@upper(\"x\")", "@substr(C0,1,1)#@upper(\"x\")", "@substr(D2,1,1)#@upper(\"x\")", "aX"},
      {"label", "@stindex(2,B3:B5)", "@stindex(2, B3:B5)", "@stindex(2, C5:C7)", "y"},
      {"label", "@fmt(\"%.2f\",A0)", "@fmt(\"%.2f\",A0)", "@fmt(\"%.2f\",B2)", "3.00"},
      {"label", "@coltoa(A0+1)", "@coltoa(A0+1)", "@coltoa(B2+1)", "F"},
      {"label", "A0>3?\"yes\":\"no\"", "A0>3?\"yes\":\"no\"", "B2>3?\"yes\":\"no\"", "no"},
      {"let", "A0", "A0", "B2", "3"},
      {"let", "$A$0+A$0+$A0+A0", "$A$0+A$0+$A0+A0", "$A$0+B$0+$A2+B2", "12"},
      {"let", "A0*2+1", "A0*2+1", "B2*2+1", "7"},
      {"let", "A0+1", "A0+1", "B2+1", "4"},
      {"let", "A0-B0", "A0-B0", "B2-C2", "-1"},
      {"let", "A0*B0/A2", "A0*B0/A2", "B2*C2/B4", "1.2"},
      {"let", "A0%2", "A0%2", "B2%2", "1"},
      {"let", "A0^2", "A0^2", "B2^2", "9"},
      {"let", "@sum(A1:E1)", "@sum(block)", "@sum(B3:F3)", "15"},
      {"let", "@sum($A$1:E$1)", "@sum($A$1:E$1)", "@sum($A$1:F$1)", "15"},
      {"let", "@sum(E1:A1)", "@sum(E1:A1)", "@sum(F3:B3)", "15"},
      {"let", "@prod(A1:C1)", "@prod(A1:C1)", "@prod(B3:D3)", "6"},
      {"let", "@avg(A1:E1)", "@avg(block)", "@avg(B3:F3)", "3"},
      {"let", "@count(A1:E1)", "@count(block)", "@count(B3:F3)", "5"},
      {"let", "@stddev(A1:E1)", "@stddev(block)", "@stddev(B3:F3)", "1.5811388300841898"},
      {"let", "@max(A1:E1)", "@max(block)", "@max(B3:F3)", "5"},
      {"let", "@min($A1:$E1)", "@min($A1:$E1)", "@min($A3:$E3)", "1"},
      {"let", "@sum(block)*2", "@sum(block)*2", "@sum(B3:F3)*2", "30"},
      {"let", "@max(A0,B0,A2+1)", "@max(A0,B0,A2+1)", "@max(B2,C2,B4+1)", "11"},
      {"let", "@min(A0,B0)", "@min(A0,B0)", "@min(B2,C2)", "3"},
      {"let", "@sqrt(A2)", "@sqrt(A2)", "@sqrt(B4)", "3.1622776601683795"},
      {"let", "@hypot(A0,B0)", "@hypot(A0,B0)", "@hypot(B2,C2)", "5"},
      {"let", "@round(A0/7,2)", "@round(A0/7,2)", "@round(B2/7,2)", "0.43"},
      {"let", "@pi*2", "6.283185307179587", "6.283185307179587", "6.283185307179586"},
      {"let", "@if(A0>B0,1,2)", "@if(A0>B0,1,2)", "@if(B2>C2,1,2)", "2"},
      {"let", "@lookup(2,A3:A5)", "@lookup(2, A3:A5)", "@lookup(2, B5:B7)", "0"},
      {"let", "@vlookup(2,A3:C5,2)", "@vlookup(2,A3:C5,2)", "@vlookup(2,B5:D7,2)", "8"},
      {"let", "@hlookup(4,A1:E2,1)", "@hlookup(4,A1:E2,1)", "@hlookup(4,B3:F4,1)", "0"},
      {"let", "@index(2,C3:C5)", "@index(2, C3:C5)", "@index(2, D5:D7)", "8"},
      {"let", "A0>B0?1:2", "A0>B0?1:2", "B2>C2?1:2", "2"},
      {"let", "A0<B0&B0<5?A2:B2", "A0<B0&B0<5?A2:B2", "B2<C2&C2<5?B4:C4", "10"},
      {"let", "~(A0=3)|A0!=B0", "~(A0=3)|~(A0=B0)", "~(B2=3)|~(B2=C2)", "1"},
      {"let", "A0<=B0", "~(A0>B0)", "~(B2>C2)", "1"},
      {"let", "(A0+B0)*(A2-B2)/@sqrt(@fabs(B2))", "(A0+B0)*(A2-B2)/@sqrt(@fabs(B2))", "(B2+C2)*(B4-C4)/@sqrt(@fabs(C4))", "-15.652475842498527"},
      {"let", "fixed A0+B0", "fixed A0+B0", "fixed A0+C2", "7"},
      {"let", "@eqs(C0,\"ab\")", "@eqs(C0,\"ab\")", "@eqs(D2,\"ab\")", "1"},
      {"let", "@ston(\"12\")+@dts(1,2,1995)*0", "12", "12", "12"},
      {"let", "@myrow+@mycol", "@myrow+@mycol", "@myrow+@mycol", "15"},
      {"let", "@pv(100,0.1,3)+@fv(A0,0.1,2)", "@pv(100,0.1,3)+@fv(A0,0.1,2)", "@pv(100,0.1,3)+@fv(B2,0.1,2)", "254.98519909842224"},
      {"let", "-(A0+@sum(A1:B1))", "-(A0+@sum(A1:B1))", "-(B2+@sum(B3:C3))", "-6"},
      {"let", "(fixed (A0+B0))*C1+A0", "fixed (A0+B0)*C1+A0", "fixed (A0+B0)*D3+B2", "24"},
      {"let", "@sum(A1:B1)+fixed @sum(C1:D1)", "@sum(A1:B1)+fixed @sum(C1:D1)",
       "@sum(B3:C3)+fixed @sum(C1:D1)", "10"},
      {"let", "fixed (A0+fixed B0)+A0", "fixed (A0+fixed B0)+A0", "fixed (A0+fixed B0)+B2", "10"},
      {"label", "\"ab\"#(fixed C0)#\"cd\"", "\"ab\"#fixed C0#\"cd\"", "\"ab\"#fixed C0#\"cd\"", "ababcd"},
      {"let", "@if(A0>0,@max(A1:E1),@min(A0,fixed B0,A2))", "@if(A0>0,@max(block),@min(A0,fixed B0,A2))",
       "@if(B2>0,@max(B3:F3),@min(B2,fixed B0,B4))", "5"},
      // longer than any pooled block: its block comes from the heap
      {"let",
       "A1+B1+C1+D1+E1+" "A1+B1+C1+D1+E1+" "A1+B1+C1+D1+E1+" "A1+B1+C1+D1+E1+"
       "A1+B1+C1+D1+E1+" "A1+B1+C1+D1+E1+" "A1+B1+C1+D1+E1+" "A1+B1+C1+D1+E1",
       "A1+B1+C1+D1+E1+" "A1+B1+C1+D1+E1+" "A1+B1+C1+D1+E1+" "A1+B1+C1+D1+E1+"
       "A1+B1+C1+D1+E1+" "A1+B1+C1+D1+E1+" "A1+B1+C1+D1+E1+" "A1+B1+C1+D1+E1",
       "B3+C3+D3+E3+F3+" "B3+C3+D3+E3+F3+" "B3+C3+D3+E3+F3+" "B3+C3+D3+E3+F3+"
       "B3+C3+D3+E3+F3+" "B3+C3+D3+E3+F3+" "B3+C3+D3+E3+F3+" "B3+C3+D3+E3+F3",
       "120"},
};

enum { ROW = 5, COL = 10 };  // K5

// The right side of the cell's line in a save ("let K5 = A0+1" gives "A0+1"), or
// "" when the save writes no let or label line for it.
std::string saved_formula(int row, int col) {
  std::string text = database_text(row, col, row, col);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    size_t eq = line.find(" = ");
    if (eq != std::string::npos && (line.rfind("let ", 0) == 0 || line.rfind("label ", 0) == 0))
      return line.substr(eq + 3);
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  return "";
}

void run(const std::string &line) {
  type_line(line);
  recalc();
}

void expect_value(const Case &c, int row, int col) {
  Cell *cell = lookup_cell(row, col);
  if (std::string(c.kind) == "label") {
    ASSERT_NE(cell->label, nullptr);
    EXPECT_STREQ(cell->label, c.value);
  } else {
    EXPECT_EQ(cell->value, std::strtod(c.value, nullptr));
    EXPECT_EQ(cell->error, 0);
  }
}

struct FormulaKinds : ::testing::Test {
  void SetUp() override { reload(DATA); }
  void TearDown() override {
    undo_enable(0);
    EXPECT_EQ(check_table_invariants(), "");
  }
};

TEST_F(FormulaKinds, EveryKindPrintsCopiesSavesAndUndoesAsBefore) {
  for (const Case &c : CASES) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.typed);
    reload(DATA);
    undo_enable(1);
    run(std::string(c.kind) + " K5 = " + c.typed);
    EXPECT_EQ(saved_formula(ROW, COL), c.printed);
    expect_value(c, ROW, COL);

    run("copy L7:L7 K5:K5");
    EXPECT_EQ(saved_formula(ROW + 2, COL + 1), c.moved);
    EXPECT_EQ(saved_formula(ROW, COL), c.printed) << "the source stays";

    run(std::string(c.kind) + " K5 = " + (std::string(c.kind) == "label" ? "\"z\"" : "0"));
    undo_step();
    recalc();
    EXPECT_EQ(saved_formula(ROW, COL), c.printed) << "after undo";
    expect_value(c, ROW, COL);
    redo_step();
    recalc();
    EXPECT_NE(saved_formula(ROW, COL), c.printed) << "after redo";
    undo_step();
    recalc();
    undo_enable(0);

    std::string saved = database_text();
    reload(saved);
    recalc();
    EXPECT_EQ(saved_formula(ROW, COL), c.printed) << "after save and load";
    EXPECT_EQ(saved_formula(ROW + 2, COL + 1), c.moved) << "after save and load";
    expect_value(c, ROW, COL);
    EXPECT_EQ(database_text(), saved);
  }
}

// Chains of thousands of operators, as the grammar builds them by a loop (a sum,
// an argument list, a concatenation), loaded from a file: the value, the saved
// text, a copy and undo.
TEST_F(FormulaKinds, LongChainsOfOperators) {
  struct Chain {
    const char *kind, *first, *term, *last;  // first term, the ones repeated, the end
    int terms;
    const char *value;
  } chains[] = {
      {"let", "", "A1+", "B1", 3000, "3002"},
      {"let", "@max(", "A1,", "A2)", 2000, "10"},
      {"label", "", "C0#", "\"!\"", 1000, nullptr},
  };
  for (const Chain &c : chains) {
    std::string text = c.first, moved;
    for (int i = 0; i < c.terms; i++)
      text += c.term;
    text += c.last;
    SCOPED_TRACE(text.substr(0, 40));
    reload(std::string(DATA) + c.kind + " K5 = " + text + "\n");  // longer than a typed line
    recalc();
    undo_enable(1);
    ASSERT_EQ(saved_formula(ROW, COL), text);
    Cell *cell = lookup_cell(ROW, COL);
    if (c.value) {
      EXPECT_EQ(cell->value, std::strtod(c.value, nullptr));
    } else {
      ASSERT_NE(cell->label, nullptr);
      EXPECT_EQ(strlen(cell->label), size_t(2 * c.terms + 1));
    }
    run("copy K6:K6 K5:K5");
    std::string copied = saved_formula(ROW + 1, COL);
    EXPECT_EQ(copied.size(), text.size());
    EXPECT_NE(copied, text) << "its references moved down a row";
    run(std::string(c.kind) + " K5 = 0");
    undo_step();
    recalc();
    EXPECT_EQ(saved_formula(ROW, COL), text) << "after undo";
    undo_enable(0);
  }
}

// The bytes a tree takes in the node pools, by the kind of formula: printed for
// the record, and bounded so that a layout change that grows them shows.
TEST_F(FormulaKinds, BytesPerFormula) {
  struct Size {
    const char *text;
    size_t most;
  } sizes[] = {
      {"-A0", 24},
      {"A0", 16},
      {"A0+1", 40},
      {"A0*2+1", 64},
      {"@sum(A0:J0)", 24},
      {"@sum(A0:J0)*2", 48},
      {"@max(A0,B0,A2+1)", 96},
      {"A0>B0?1:2", 88},
      {"\"ab\"#C0", 40},
      {"A1+B1+C1+D1+E1+A1+B1+C1+D1+E1+A1+B1+C1+D1+E1+A1+B1+C1+D1+E1", 20 * 16 + 19 * 8},
  };
  for (const Size &s : sizes) {
    SCOPED_TRACE(s.text);
    run(std::string(s.text[0] == '"' ? "label" : "let") + " K5 = " + s.text);
    const ExprNode *e = lookup_cell(ROW, COL)->expr;
    ASSERT_NE(e, nullptr);
    size_t bytes = expr_tree_size(e);
    printf("  %-18s %3zu bytes\n", s.text, bytes);
    EXPECT_LE(bytes, s.most);
  }
}

}  // namespace

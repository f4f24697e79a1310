// The fast lines of a load (plain numbers, simple formulas and plain labels)
// against the parser they stand in for: random files of such lines, of lines that
// only look like them (other case, '$', blanks, escapes, numbers the scanner reads
// its own way, rows and columns past the edge, trailing words, formulas with one
// character changed) and of formulas and string formulas over the same few cells,
// loaded once with the fast lines and once without (in two parts, each
// recalculated, so that later lines change what formulas read). Every cell (flags,
// error, the bits of its value, label, format, formula tree and text), the extent,
// the counters, the messages and the saved text must be the same. The simple
// formulas alone are also read both ways, node by node.
// PLEXA_FAST_LINES_SEED picks another first seed.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include "database_text.h"
#include "expr_trees.h"
#include "fake_ui.h"
#include "files/files.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "sheet/sheet.h"
#include "sheet_fixture.h"

namespace {

std::string pick(std::mt19937 &rng, std::initializer_list<const char *> words) {
  return *(words.begin() + rng() % words.size());
}

std::string random_cell(std::mt19937 &rng) {
  if (rng() % 8 == 0)
    return pick(rng, {"a1", "$A$1", "A$1", "A 1", "AAA1", "A32768", "A32767", "ZZ5", "A99999",
                      "A1.5", "A01", "Ab1", "B2:C3", "A1e2"});
  return std::string(1, char('A' + rng() % 3)) + std::to_string(rng() % 3);
}

// A cell of the few the files use, now and then with '$' or past the edges.
std::string formula_cell(std::mt19937 &rng) {
  std::string col = std::string(1, char('A' + rng() % 3));
  std::string row = std::to_string(rng() % 3);
  if (rng() % 16 == 0)  // a far row, or a far column (both at once: a huge table)
    row = pick(rng, {"32767", "00001", "99"});
  else if (rng() % 16 == 0)
    col = pick(rng, {"ZZ", "AB", "Z"});
  return (rng() % 4 == 0 ? "$" : "") + col + (rng() % 4 == 0 ? "$" : "") + row;
}

// A formula of the simple kind: cells, numbers, + - * /, signs, parentheses and
// the range functions of a cell or a range.
std::string simple_formula(std::mt19937 &rng, int depth) {
  int kind = int(rng() % (depth > 3 ? 3 : 8));
  switch (kind) {
  case 0:
    return formula_cell(rng);
  case 1:
    return pick(rng, {"0", "7", "32767", "32768", "1.5", "0.1", "1e3", "2E-2", ".5", "5.", "007",
                      "1e999", "9007199254740993", "3.e2"});
  case 2:
    return pick(rng, {"@sum(", "@prod(", "@avg(", "@count(", "@stddev("}) + formula_cell(rng) +
           (rng() % 3 ? ":" + formula_cell(rng) : "") + ")";
  case 3:
    return "(" + simple_formula(rng, depth + 1) + ")";
  case 4:
    return pick(rng, {"-", "+", "--"}) + simple_formula(rng, depth + 1);
  default:
    return simple_formula(rng, depth + 1) + pick(rng, {"+", "-", "*", "/"}) +
           simple_formula(rng, depth + 1);
  }
}

// A simple formula, or one with a character put in, changed or taken out, which
// the fast reading must leave to the parser unless it stays simple.
std::string formula_or_near_miss(std::mt19937 &rng) {
  std::string f = simple_formula(rng, 0);
  if (rng() % 3)
    return f;
  size_t at = rng() % (f.size() + 1);
  std::string c = pick(rng, {" ", "^", "%", "#", "<", "=", "?", ",", ":", "_", "[x]", "a", "$",
                             "@", "(", ")", "e", ".", "\"", "!", "~", "9"});
  switch (rng() % 3) {
  case 0:
    return f.insert(at, c);
  case 1:
    return at < f.size() ? f.replace(at, 1, c) : f + c;
  default:
    return at < f.size() ? f.erase(at, 1) : f.substr(0, at / 2);
  }
}

std::string random_number(std::mt19937 &rng) {
  switch (rng() % 5) {
  case 4:
    return formula_or_near_miss(rng);
  case 0:
    return std::to_string(rng() % 100000);
  case 1:
    return std::to_string(rng() % 1000) + "." + std::to_string(rng() % 1000);
  case 2:
    return pick(rng, {"0.1", "0.01", "1e5", "1.5e-3", "2E3", "007", "5e", "5.", "1e999", "1e-400",
                      "123456789012345678901234567", "9007199254740993", "32767", "32768",
                      "0", "0.0", "3.e2", "1.5.3", "12abc", "1,5"});
  default:
    return pick(rng, {"-5", "+5", "(5)", "5 ", " 5", "5+1", "@sum(A0:B1)", "A1+1", "B2*2",
                      "A0", "pi", "@now-@now", "1/0", "A1#\"x\"", "abc+1", "fill",
                      "", "=5", "let", "@sum(abc)", "((((1))))", "\"text\""});
  }
}

std::string random_text(std::mt19937 &rng) {
  return pick(rng, {"", "Total", "a label", "with \\\"quote", "ends\\", "tab\there", "#hash",
                    "caf\xc3\xa9", "  blanks  ", "x\"y", "=", "let A0 = 5", "a\"\"b", "\"\""});
}

std::string random_line(std::mt19937 &rng) {
  static const char *const label_words[] = {"label", "leftstring", "rightstring"};
  std::string eq = rng() % 10 == 0 ? pick(rng, {"=", " =", "= ", "  =  "}) : " = ";
  switch (rng() % 7) {
  case 0:
  case 1:
  case 2:
    return (rng() % 12 == 0 ? pick(rng, {"LET ", "let  ", " let "}) : std::string("let ")) +
           random_cell(rng) + eq + random_number(rng);
  case 3:
  case 4: {
    std::string word = label_words[rng() % 3];
    if (rng() % 12 == 0)
      word = pick(rng, {"Label", "leftString", "labels"});
    std::string tail = rng() % 10 == 0 ? pick(rng, {" x", " ", "#\"y\""}) : "";
    return word + " " + random_cell(rng) + eq + "\"" + random_text(rng) + "\"" + tail;
  }
  case 5:
    return std::string(label_words[rng() % 3]) + " " + random_cell(rng) + " = " +
           pick(rng, {"A1#\"x\"", "@upper(\"ab\")", "B0", "\"open"});
  default:
    return pick(rng, {"fmt A1 \"0.00\"", "lock A1", "erase A0:C2", "let A2 = @sum(A0:A1)",
                      "set prescale", "set iterations = 3", "define \"abc\" B1", "# comment",
                      ""});
  }
}

std::string sheet_state() {
  std::string s = "extent " + std::to_string(table.last_row) + " " +
                  std::to_string(table.last_col) + " modified " + std::to_string(modified) +
                  " changed " + std::to_string(changed_count) + " redraw " +
                  std::to_string(redraw_all) + "\n";
  for (int r = 0; r <= table.last_row; r++)
    for (int c = 0; c <= table.last_col; c++) {
      const Cell *cell = cell_peek(r, c);
      if (!cell)
        continue;
      uint64_t bits;
      memcpy(&bits, &cell->value, sizeof bits);
      char head[96];
      snprintf(head, sizeof head, "%d,%d flags %x error %d value %llx ", r, c, cell->flags,
               cell->error, static_cast<unsigned long long>(bits));
      s += head;
      s += cell->label ? "label[" + std::string(cell->label) + "] " : "no-label ";
      s += cell_format(cell) ? "format[" + std::string(cell_format(cell)) + "] " : "";
      if (cell->expr) {
        s += "tree" + trees::dump(cell->expr) + " ";
        line_pos = 0;
        line_buf[0] = '\0';
        expr_to_text(cell->expr, 0);
        s += "expr[" + std::string(line_buf, size_t(line_pos)) + "]";
      }
      s += "\n";
    }
  for (const std::string &m : fake_ui.messages)
    s += "message " + m + "\n";
  return s;
}

void load_text(const std::string &text) {
  FILE *in = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  load_stream(in, "generated");
  fclose(in);
}

// The state after loading the two parts of a file, each followed by a
// recalculation (so that the second part changes cells the first one's formulas
// read), with the fast lines on or off.
std::string loaded(const std::string &first, const std::string &second, int fast,
                   std::string *saved) {
  reset_sheet();
  recalc_full = 0;  // the recalculation of what changed, as the programs run it
  load_fast_lines = fast;
  load_text(first);
  recalc();
  load_text(second);
  recalc();
  load_fast_lines = 1;
  std::string state = sheet_state();
  *saved = database_text();
  EXPECT_EQ(check_table_invariants(), "");
  return state;
}

}  // namespace

TEST(LoadFastLines, GiveTheCellsTheParserGives) {
  const char *seed_text = getenv("PLEXA_FAST_LINES_SEED");
  unsigned first = seed_text ? unsigned(strtoul(seed_text, nullptr, 10)) : 1;
  for (unsigned seed = first; seed < first + 120; seed++) {
    std::mt19937 rng(seed);
    std::string text, first;
    for (int i = 0, n = 1 + int(rng() % 40), cut = int(rng() % n); i < n; i++) {
      if (i == cut)
        first = text;
      text += random_line(rng) + "\n";
    }
    std::string second = text.substr(first.size());
    std::string fast_saved, slow_saved;
    std::string fast = loaded(first, second, 1, &fast_saved);
    std::string slow = loaded(first, second, 0, &slow_saved);
    ASSERT_EQ(fast, slow) << "seed " << seed << ", file:\n" << text;
    ASSERT_EQ(fast_saved, slow_saved) << "seed " << seed << ", file:\n" << text;
  }
}

// Each formula read by load_fast_formula and by the parser: the same tree, node
// by node, with the same cells created; every simple formula is taken, and a near
// miss only when the parser reads it too, as the same tree.
TEST(LoadFastLines, SimpleFormulasGiveTheParsersTree) {
  int taken = 0, near = 0;
  for (unsigned seed = 1; seed <= 3000; seed++) {
    std::mt19937 rng(seed);
    bool simple = rng() % 2;
    std::string text = simple ? simple_formula(rng, 0) : formula_or_near_miss(rng);
    reset_sheet();
    ExprNode *fast = load_fast_formula(text.c_str());
    std::string fast_tree = fast ? trees::dump(fast) : "";
    std::string fast_table = fast ? std::to_string(table.alloc_rows) + "x" + std::to_string(table.alloc_cols) : "";
    free_expr(fast);
    reset_sheet();
    ExprNode *parsed = trees::parse_text(text.c_str());
    std::string parsed_tree = parsed ? trees::dump(parsed) : "";
    std::string parsed_table = std::to_string(table.alloc_rows) + "x" + std::to_string(table.alloc_cols);
    free_expr(parsed);
    if (simple) {
      ASSERT_NE(fast, nullptr) << "a simple formula left to the parser: " << text;
    }
    if (!fast)
      continue;
    (simple ? taken : near)++;
    ASSERT_EQ(fast_tree, parsed_tree) << text;
    ASSERT_EQ(fast_table, parsed_table) << text;
  }
  EXPECT_GT(taken, 1000);
  EXPECT_GT(near, 100);  // near misses that stay simple ("A0+1" with a '$' or digit put in)
}

// The fast lines are taken: a file of them leaves no expression node behind and
// reads the number with the language's scanner (0.3 is 3 x 0.1, not strtod's).
TEST(LoadFastLines, NumbersComeFromTheLanguagesScanner) {
  std::string saved;
  loaded("let A0 = 0.3\nlabel B0 = \"x\"\n", "", 1, &saved);
  double expected;
  scan_number("0.3", &expected);
  EXPECT_EQ(lookup_cell(0, 0)->value, expected);
  EXPECT_EQ(lookup_cell(0, 0)->expr, nullptr);
  EXPECT_STREQ(lookup_cell(0, 1)->label, "x");
  EXPECT_EQ(lookup_cell(0, 1)->flags & (CELL_CENTRE | CELL_LEFT), CELL_CENTRE);
}

// A number loaded by a fast line into a cell that a formula already reads is
// recalculated into that formula, as a parsed one is (the incremental sweep hears
// of it), and so is a label into a string formula.
TEST(LoadFastLines, LaterLinesReachTheFormulasThatReadThem) {
  std::string saved;
  loaded("let A0 = 1\nlet A1 = A0+1\nlabel B0 = \"a\"\nlabel B1 = B0#\"!\"\n",
         "let A0 = 5\nlabel B0 = \"b\"\n", 1, &saved);
  EXPECT_EQ(lookup_cell(1, 0)->value, 6.0);
  EXPECT_STREQ(lookup_cell(1, 1)->label, "b!");
}

// The fast lines of a load against the parser: an arbitrary file loaded with them
// and without them must leave the same sheet, every value to the bit and every
// formula node by node (a cell dump beside the database text). Files that name other files or cells of a huge
// table are skipped (fuzz_sandbox.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "database_text.h"
#include "files/files.h"
#include "formula/expr.h"
#include "fuzz_sandbox.h"
#include "sheet/sheet.h"

static void ref_dump(const CellRef &ref, std::string *s) {
  char text[48];
  snprintf(text, sizeof text, "%d@%d,%d", ref.flags, ref.cell->row, ref.cell->col);
  *s += text;
}

// Every node of a tree: its kind, then its leaf or its children.
static void tree_dump(const ExprNode *e, std::string *s) {
  if (!e) {
    *s += "nil ";
    return;
  }
  *s += std::to_string(e->op) + "(";
  uint64_t bits;
  if (is_range_op(e->op)) {
    ref_dump(expr_range(e).first, s);
    *s += ':';
    ref_dump(expr_range(e).second, s);
  } else if (e->op == OP_NUMBER) {
    memcpy(&bits, &e->e.k, sizeof bits);
    *s += std::to_string(bits);
  } else if (e->op == OP_STRING) {
    *s += e->e.s;
  } else if (e->op == OP_REF) {
    ref_dump(expr_ref(e), s);
  } else {
    tree_dump(expr_left(e), s);
    tree_dump(expr_right(e), s);
  }
  *s += ") ";
}

// Every cell's flags, error, value bits, label and formula tree.
static std::string cell_dump() {
  std::string s;
  for (int r = 0; r <= table.last_row; r++)
    for (int c = 0; c <= table.last_col; c++) {
      const Cell *cell = cell_peek(r, c);
      if (!cell)
        continue;
      uint64_t bits;
      memcpy(&bits, &cell->value, sizeof bits);
      char head[96];
      snprintf(head, sizeof head, "%d,%d %x %d %llx %d ", r, c, cell->flags, cell->error,
               static_cast<unsigned long long>(bits), cell->expr != nullptr);
      s += head;
      s += cell->label ? cell->label : "-";
      s += ' ';
      tree_dump(cell->expr, &s);
      s += '\n';
    }
  return s;
}

static std::string loaded(const uint8_t *data, size_t size, int fast) {
  fuzz_reset_sheet();
  load_fast_lines = fast;
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (!in)
    abort();
  load_stream(in, "input");
  fclose(in);
  load_fast_lines = 1;
  return cell_dump() + database_text();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_init();
  if (size == 0 || fuzz_mentions_files((const char *)data, size) ||
      fuzz_names_huge_table((const char *)data, size))
    return 0;
  std::string fast = loaded(data, size, 1);
  std::string slow = loaded(data, size, 0);
  if (fast != slow) {
    fprintf(stderr, "fast lines differ:\n--- fast\n%s--- parser\n%s", fast.c_str(), slow.c_str());
    abort();
  }
  return 0;
}

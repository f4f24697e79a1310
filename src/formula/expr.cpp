// Expression trees: the five node constructors, freeing a tree onto the node free
// list, copying a tree with its relative references moved, and the constant test.
#include "formula/expr.h"
#include "sheet/sheet.h"

// --- constructors ---

// Nodes come from the heap in blocks of EXPR_NODES_PER_BLOCK (zarnxmalloc, 10
// MiB): a node is never returned to the heap (free_expr recycles it), so a block
// is never freed, and a million-cell sheet saves the header and malloc overhead of
// each. A block's nodes are handed out in order and touched only then, so the
// unused rest costs no memory. Blocks after the first are faulted in ahead by a
// helper thread.
enum { EXPR_NODES_PER_BLOCK = 1 << 18 };
static ExprNode *expr_fresh, *expr_fresh_end;  // the nodes of the last block not yet used
static int expr_blocks;                        // blocks taken so far

static void expr_new_block() {
  expr_fresh = static_cast<ExprNode *>(zarnxmalloc(sizeof(ExprNode) * EXPR_NODES_PER_BLOCK));
  expr_fresh_end = expr_fresh + EXPR_NODES_PER_BLOCK;
  if (expr_blocks++ > 0)
    alloc_prefault(expr_fresh, sizeof(ExprNode) * EXPR_NODES_PER_BLOCK);
}

// A node from free_expr_nodes, else the next fresh one.
static ExprNode *expr_take_node(int op) {
  ExprNode *node = free_expr_nodes;
  if (node) {
    free_expr_nodes = node->e.free_next;
  } else {
    if (expr_fresh == expr_fresh_end)
      expr_new_block();
    node = expr_fresh++;
  }
  node->op = op;
  return node;
}

ExprNode *new_node(int op, ExprNode *left, ExprNode *right) {
  ExprNode *node = expr_take_node(op);
  node->e.o.left = left;
  node->e.o.right = right;
  return node;
}

ExprNode *new_ref_node(int op, CellRef ref) {
  ExprNode *node = expr_take_node(op);
  node->e.v = ref;
  return node;
}

ExprNode *new_range_node(int op, RangeRef range) {
  ExprNode *node = expr_take_node(op);
  node->e.r = range;
  return node;
}

ExprNode *new_number_node(int op, double value) {
  ExprNode *node = expr_take_node(op);
  node->e.k = value;
  return node;
}

ExprNode *new_string_node(char *text) {
  ExprNode *node = expr_take_node(OP_STRING);
  node->e.s = text;
  return node;
}

// --- release ---

// Whether a kind has the operator shape (two child pointers).
static bool expr_has_children(int op) {
  return !is_range_op(op) && op != OP_NUMBER && op != OP_STRING && op != OP_REF;
}

static void expr_release(ExprNode *node) {
  if (!node)
    return;
  if (expr_has_children(node->op)) {
    expr_release(node->e.o.left);
    expr_release(node->e.o.right);
  } else if (node->op == OP_STRING && node->e.s) {
    zarnxfree(node->e.s);
  }
  node->e.free_next = free_expr_nodes;
  free_expr_nodes = node;
}

// A formula's nodes were mostly taken together, so they lie near each other in
// their block: the cache lines around the root are asked for at once, rather than
// one after the other as the walk reaches them (a formula replaced in a big sheet
// is seldom in the cache).
enum { EXPR_NEAR_LINES = 4, EXPR_CACHE_LINE = 64 };

void free_expr(ExprNode *node) {
  if (!node)
    return;
  const char *root = reinterpret_cast<const char *>(node);
  for (int line = -EXPR_NEAR_LINES; line <= EXPR_NEAR_LINES; line++)
    __builtin_prefetch(root + line * EXPR_CACHE_LINE);
  expr_release(node);
}

// --- copy with offsets ---

// The corner moved by the offsets on its relative coordinates; the flags stay.
static CellRef expr_move_ref(CellRef ref, int row_offset, int col_offset) {
  int row = ref.cell->row + ((ref.flags & FIXED_ROW) ? 0 : row_offset);
  int col = ref.cell->col + ((ref.flags & FIXED_COL) ? 0 : col_offset);
  return CellRef{ref.flags, lookup_cell(row, col)};
}

ExprNode *copy_expr(ExprNode *node, int row_offset, int col_offset) {
  if (!node)
    return nullptr;
  if (is_range_op(node->op)) {
    RangeRef r{expr_move_ref(node->e.r.first, row_offset, col_offset),
               expr_move_ref(node->e.r.second, row_offset, col_offset)};
    return new_range_node(node->op, r);
  }
  switch (node->op) {
    case OP_STRING:
      return new_string_node(node->e.s ? zarnxstrdup(node->e.s) : nullptr);
    case OP_NUMBER:
      return new_number_node(OP_NUMBER, node->e.k);
    case OP_REF:
      return new_ref_node(OP_REF, expr_move_ref(node->e.v, row_offset, col_offset));
    case OP_FIXED:
      return new_node(OP_FIXED, nullptr, copy_expr(node->e.o.right, 0, 0));
    default: {
      ExprNode *left = copy_expr(node->e.o.left, row_offset, col_offset);
      return new_node(node->op, left, copy_expr(node->e.o.right, row_offset, col_offset));
    }
  }
}

// --- constant test ---

// Kinds whose value can change from one evaluation to the next.
static bool expr_is_volatile(int op) {
  switch (op) {
    case OP_NOW:
    case OP_EXT:
    case OP_NVAL:
    case OP_SVAL:
    case OP_MYROW:
    case OP_MYCOL:
    case OP_NUMITER:
      return true;
    default:
      return false;
  }
}

int is_constant_expr(const ExprNode *node) {
  if (!node || node->op == OP_NUMBER || node->op == OP_STRING)
    return 1;
  if (node->op == OP_REF || is_range_op(node->op) || expr_is_volatile(node->op))
    return 0;
  return is_constant_expr(node->e.o.left) && is_constant_expr(node->e.o.right);
}

// Expression trees: the five node constructors, freeing a tree onto the node free
// list, copying a tree with its relative references moved, and the constant test.
#include "formula/expr.h"
#include <cstddef>

#include "sheet/sheet.h"

// --- node pools ---

// Nodes come from the heap in blocks of EXPR_BLOCK_BYTES (zarnxmalloc), one pool
// per node size, each with its own free list: a node is never returned to the heap
// (free_expr recycles it), so a block is never freed, and a million-cell sheet
// saves the header and malloc overhead of each. A block's nodes are handed out in
// order and touched only then, so the unused rest costs no memory. Blocks after
// the first of a pool take huge pages where the kernel gives them.
enum { EXPR_BLOCK_BYTES = 8 << 20 };
enum { EXPR_LEAF_SIZE = 16, EXPR_PAIR_SIZE = 24 };
static_assert(sizeof(ExprNode) == EXPR_PAIR_SIZE && offsetof(ExprNode, e) == 8);

struct ExprPool {
  size_t size;         // bytes per node
  char *fresh, *end;   // the part of the last block not yet handed out
  ExprNode *free_list; // released nodes, reused before the fresh ones
  int blocks;          // blocks taken so far
};
static ExprPool expr_pools[2] = {{EXPR_LEAF_SIZE, nullptr, nullptr, nullptr, 0},
                                 {EXPR_PAIR_SIZE, nullptr, nullptr, nullptr, 0}};

// Whether a kind has the operator shape (two child pointers).
static bool expr_has_children(int op) {
  return !is_range_op(op) && op != OP_NUMBER && op != OP_STRING && op != OP_REF;
}

static ExprPool *expr_pool_of(int op) {
  return &expr_pools[op == OP_NUMBER || op == OP_STRING || op == OP_REF ? 0 : 1];
}

size_t expr_node_size(int op) { return expr_pool_of(op)->size; }

size_t expr_tree_size(const ExprNode *node) {
  if (!node)
    return 0;
  size_t bytes = expr_node_size(node->op);
  if (expr_has_children(node->op))
    bytes += expr_tree_size(expr_left(node)) + expr_tree_size(expr_right(node));
  return bytes;
}

size_t expr_nodes_free() {
  size_t n = 0;
  for (const ExprPool &pool : expr_pools)
    for (const ExprNode *e = pool.free_list; e; e = e->e.free_next)
      n++;
  return n;
}

static void expr_new_block(ExprPool *pool) {
  size_t count = EXPR_BLOCK_BYTES / pool->size;
  pool->fresh = static_cast<char *>(zarnxmalloc(count * pool->size));
  pool->end = pool->fresh + count * pool->size;
  if (pool->blocks++ > 0)
    alloc_advise_huge(pool->fresh, count * pool->size);
}

// A node from the pool's free list, else the next fresh one; its header set.
static ExprNode *expr_take_node(int op, int flags) {
  ExprPool *pool = expr_pool_of(op);
  ExprNode *node = pool->free_list;
  if (node) {
    pool->free_list = node->e.free_next;
  } else {
    if (pool->fresh == pool->end)
      expr_new_block(pool);
    node = reinterpret_cast<ExprNode *>(pool->fresh);
    pool->fresh += pool->size;
  }
  node->op = static_cast<uint16_t>(op);
  node->flags = static_cast<uint8_t>(flags);
  node->spare_ = 0;
  node->spare2_ = 0;
  return node;
}

// --- constructors ---

ExprNode *new_node(int op, ExprNode *left, ExprNode *right) {
  ExprNode *node = expr_take_node(op, 0);
  node->e.o.left = left;
  node->e.o.right = right;
  return node;
}

ExprNode *new_ref_node(int op, CellRef ref) {
  ExprNode *node = expr_take_node(op, ref.flags & EXPR_FLAG_BITS);
  node->e.v.cell = ref.cell;
  return node;
}

ExprNode *new_range_node(int op, RangeRef range) {
  int flags = (range.first.flags & EXPR_FLAG_BITS) |
              (range.second.flags & EXPR_FLAG_BITS) << EXPR_SECOND_SHIFT;
  ExprNode *node = expr_take_node(op, flags);
  node->e.r.first.cell = range.first.cell;
  node->e.r.second.cell = range.second.cell;
  return node;
}

ExprNode *new_number_node(int op, double value) {
  ExprNode *node = expr_take_node(op, 0);
  node->e.k = value;
  return node;
}

ExprNode *new_string_node(char *text) {
  ExprNode *node = expr_take_node(OP_STRING, 0);
  node->e.s = text;
  return node;
}

// --- release ---

static void expr_release(ExprNode *node) {
  if (!node)
    return;
  if (expr_has_children(node->op)) {
    expr_release(expr_left(node));
    expr_release(expr_right(node));
  } else if (node->op == OP_STRING && node->e.s) {
    zarnxfree(node->e.s);
  }
  ExprPool *pool = expr_pool_of(node->op);
  node->e.free_next = pool->free_list;
  pool->free_list = node;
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

ExprNode *take_left(ExprNode *node) {
  ExprNode *kept = node->e.o.left;
  node->e.o.left = nullptr;
  free_expr(node);
  return kept;
}

ExprNode *take_right(ExprNode *node) {
  ExprNode *kept = node->e.o.right;
  node->e.o.right = nullptr;
  free_expr(node);
  return kept;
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
    RangeRef old = expr_range(node);
    RangeRef r{expr_move_ref(old.first, row_offset, col_offset),
               expr_move_ref(old.second, row_offset, col_offset)};
    return new_range_node(node->op, r);
  }
  switch (node->op) {
    case OP_STRING:
      return new_string_node(node->e.s ? zarnxstrdup(node->e.s) : nullptr);
    case OP_NUMBER:
      return new_number_node(OP_NUMBER, node->e.k);
    case OP_REF:
      return new_ref_node(OP_REF, expr_move_ref(expr_ref(node), row_offset, col_offset));
    case OP_FIXED:
      return new_node(OP_FIXED, nullptr, copy_expr(expr_right(node), 0, 0));
    default: {
      ExprNode *left = copy_expr(expr_left(node), row_offset, col_offset);
      return new_node(node->op, left, copy_expr(expr_right(node), row_offset, col_offset));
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
  return is_constant_expr(expr_left(node)) && is_constant_expr(expr_right(node));
}

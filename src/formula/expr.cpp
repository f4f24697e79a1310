// Expression trees as blocks: the pools of blocks by size, the five node
// constructors, freeing a block onto its pool's free list, copying a tree with its
// relative references moved, and the constant test.
#include "formula/expr.h"
#include <cstddef>
#include <cstring>
#include <vector>

#include "sheet/sheet.h"

// Under the address sanitizer the bytes of a pool that belong to no live block
// (freed blocks, the unissued rest of a chunk) are poisoned, so a walk that runs
// past the end of its block is caught there as it would be past a malloc block.
#if defined(__SANITIZE_ADDRESS__)
#define EXPR_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EXPR_POISONS 1
#endif
#endif
#ifdef EXPR_POISONS
#include <sanitizer/asan_interface.h>
#define EXPR_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define EXPR_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define EXPR_POISON(p, n) ((void)(p), (void)(n))
#define EXPR_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// --- block pools ---

// A formula's block comes from the pool of its size (a multiple of EXPR_UNIT up to
// EXPR_POOLED_BYTES; a longer one straight from the heap). Each pool hands out the
// blocks of its chunks in order (zarnxmalloc, EXPR_CHUNK_BYTES: untouched pages
// cost no memory) and keeps its own free list: a pooled block is never returned to
// the heap, so a chunk is never freed, and a million-cell sheet saves the header
// and malloc overhead of each. Chunks after the first of a pool are faulted in
// ahead by a helper thread.
constexpr size_t EXPR_POOLED_BYTES = 512, EXPR_POOLS = EXPR_POOLED_BYTES / EXPR_UNIT + 1;
constexpr size_t EXPR_CHUNK_BYTES = 4 << 20;
constexpr size_t EXPR_NODE_SIZE = EXPR_UNIT, EXPR_LEAF_SIZE = 2 * EXPR_UNIT,
                 EXPR_RANGE_SIZE = 3 * EXPR_UNIT;

struct ExprFree {
  ExprFree *next;
};

struct ExprPool {
  char *fresh, *end;    // the part of the last chunk not yet handed out
  ExprFree *free_list;  // released blocks, reused before the fresh ones
  int chunks;           // chunks taken so far
};
static ExprPool expr_pools[EXPR_POOLS];

static bool expr_is_leaf(int op) {
  return is_range_op(op) || op == OP_NUMBER || op == OP_STRING || op == OP_REF;
}

size_t expr_node_size(int op) {
  if (is_range_op(op))
    return EXPR_RANGE_SIZE;
  return expr_is_leaf(op) ? EXPR_LEAF_SIZE : EXPR_NODE_SIZE;
}

// Down the right spine: an operator spans up to the end of its right operand, or
// of its left one when it has no right one.
static inline size_t expr_span(const ExprNode *node) {
  size_t bytes = 0;
  while (node) {
    if (expr_is_leaf(node->op))
      return bytes + expr_node_size(node->op);
    if (node->right) {
      bytes += size_t(node->right) * EXPR_UNIT;
      node = expr_right(node);
    } else {
      bytes += EXPR_UNIT;
      node = expr_left(node);
    }
  }
  return bytes;
}

size_t expr_tree_size(const ExprNode *node) { return expr_span(node); }

size_t expr_blocks_free() {
  size_t n = 0;
  for (const ExprPool &pool : expr_pools) {
    for (ExprFree *f = pool.free_list; f;) {
      EXPR_UNPOISON(f, sizeof *f);
      ExprFree *next = f->next;
      EXPR_POISON(f, sizeof *f);
      f = next;
      n++;
    }
  }
  return n;
}

static void expr_new_chunk(ExprPool *pool, size_t size) {
  size_t count = EXPR_CHUNK_BYTES / size;
  pool->fresh = static_cast<char *>(zarnxmalloc(count * size));
  pool->end = pool->fresh + count * size;
  EXPR_POISON(pool->fresh, count * size);
  if (pool->chunks++ > 0)
    alloc_prefault(pool->fresh, count * size);
}

// --- long formulas ---

// A block longer than the pools' comes from the heap with a word just before it
// that says where its allocation starts and ends, and it may have room on both
// sides: new_node then grows a long left operand (a+b+c+... and the argument
// lists, which the grammar builds by a loop) where it lies, writing its header in
// the room in front and its right operand behind, instead of copying the whole
// formula again for every operator.
struct ExprRoom {
  uint32_t front;  // free units before this word
  uint32_t total;  // units of the whole allocation
};
static_assert(sizeof(ExprRoom) == EXPR_UNIT);

static ExprRoom *expr_room_of(const void *root) {
  return reinterpret_cast<ExprRoom *>(const_cast<char *>(static_cast<const char *>(root)) - EXPR_UNIT);
}

static char *expr_allocation_of(const void *root) {
  return reinterpret_cast<char *>(expr_room_of(root)) - size_t(expr_room_of(root)->front) * EXPR_UNIT;
}

// The free bytes after the tree of bytes at root.
static size_t expr_room_behind(const void *root, size_t bytes) {
  const char *end = expr_allocation_of(root) + size_t(expr_room_of(root)->total) * EXPR_UNIT;
  return size_t(end - (static_cast<const char *>(root) + bytes));
}

// A heap block of bytes with the room asked for in front and behind.
static char *expr_heap_block(size_t bytes, size_t front, size_t behind) {
  size_t total = front + EXPR_UNIT + bytes + behind;
  char *base = static_cast<char *>(zarnxmalloc(total));
  ExprRoom *room = reinterpret_cast<ExprRoom *>(base + front);
  room->front = static_cast<uint32_t>(front / EXPR_UNIT);
  room->total = static_cast<uint32_t>(total / EXPR_UNIT);
  char *root = base + front + EXPR_UNIT;
  EXPR_POISON(base, front);
  EXPR_POISON(root + bytes, behind);
  return root;
}

// A block of bytes (a multiple of EXPR_UNIT), at least as large as a free link.
static char *expr_take_block(size_t bytes) {
  if (bytes > EXPR_POOLED_BYTES)
    return expr_heap_block(bytes, 0, 0);
  size_t size = bytes < sizeof(ExprFree) ? sizeof(ExprFree) : bytes;
  ExprPool *pool = &expr_pools[size / EXPR_UNIT];
  if (ExprFree *f = pool->free_list) {
    EXPR_UNPOISON(f, size);
    pool->free_list = f->next;
    return reinterpret_cast<char *>(f);
  }
  if (pool->fresh == pool->end)
    expr_new_chunk(pool, size);
  char *block = pool->fresh;
  pool->fresh += size;
  EXPR_UNPOISON(block, size);
  return block;
}

// Gives the block back; what its nodes own is the caller's to free or keep.
static void expr_give_block(void *block, size_t bytes) {
  if (bytes > EXPR_POOLED_BYTES) {
    zarnxfree(expr_allocation_of(block));
    return;
  }
  size_t size = bytes < sizeof(ExprFree) ? sizeof(ExprFree) : bytes;
  ExprPool *pool = &expr_pools[size / EXPR_UNIT];
  ExprFree *f = static_cast<ExprFree *>(block);
  f->next = pool->free_list;
  pool->free_list = f;
  EXPR_POISON(block, size);
}

// Blocks are whole EXPR_UNITs, and short: a loop of words beats a call.
static inline void expr_copy_units(char *to, const void *from, size_t bytes) {
  uint64_t *t = reinterpret_cast<uint64_t *>(to);
  const uint64_t *f = static_cast<const uint64_t *>(from);
  for (size_t i = 0; i < bytes / EXPR_UNIT; i++)
    t[i] = f[i];
}

// The node's header at p; its payload is the caller's.
static ExprNode *expr_header(char *p, int op, int flags) {
  ExprNode *node = reinterpret_cast<ExprNode *>(p);
  node->op = static_cast<uint16_t>(op);
  node->flags = static_cast<uint8_t>(flags);
  node->operands = 0;
  node->right = 0;
  return node;
}

static ExprNode *expr_leaf(int op, int flags) {
  return expr_header(expr_take_block(expr_node_size(op)), op, flags);
}

// --- constructors ---

// The operator written around a long left operand where that lies: the header in
// the room in front, the right operand behind. Null when the room is too small.
static ExprNode *expr_grow_left(int op, ExprNode *left, size_t left_bytes, size_t right_bytes) {
  ExprRoom room = *expr_room_of(left);
  if (room.front == 0 || expr_room_behind(left, left_bytes) < right_bytes)
    return nullptr;
  char *root = reinterpret_cast<char *>(left);
  EXPR_UNPOISON(root - 2 * EXPR_UNIT, EXPR_UNIT);
  EXPR_UNPOISON(root + left_bytes, right_bytes);
  room.front--;
  *reinterpret_cast<ExprRoom *>(root - 2 * EXPR_UNIT) = room;
  return expr_header(root - EXPR_UNIT, op, 0);
}

// The operator's block: its header, then left's block and right's, whose blocks
// are given back (the strings they own now belong to the new block). A long
// formula gets room to grow on both sides (an eighth of its size in front, a
// quarter behind), so a chain of n operators is copied some log n times.
ExprNode *new_node(int op, ExprNode *left, ExprNode *right) {
  size_t left_bytes = expr_span(left), right_bytes = expr_span(right);
  size_t bytes = EXPR_UNIT + left_bytes + right_bytes;
  if (left && left_bytes > EXPR_POOLED_BYTES) {
    if (ExprNode *node = expr_grow_left(op, left, left_bytes, right_bytes)) {
      node->operands = EXPR_HAS_LEFT | (left->operands & EXPR_HOLDS_TEXT);
      if (right) {
        char *block = reinterpret_cast<char *>(node);
        expr_copy_units(block + EXPR_UNIT + left_bytes, right, right_bytes);
        node->right = static_cast<uint32_t>((EXPR_UNIT + left_bytes) / EXPR_UNIT);
        node->operands |= right->operands & EXPR_HOLDS_TEXT;
        expr_give_block(right, right_bytes);
      }
      return node;
    }
  }
  char *block = bytes > EXPR_POOLED_BYTES
                    ? expr_heap_block(bytes, bytes / 8 / EXPR_UNIT * EXPR_UNIT,
                                      bytes / 4 / EXPR_UNIT * EXPR_UNIT)
                    : expr_take_block(bytes);
  ExprNode *node = expr_header(block, op, 0);
  if (left) {
    expr_copy_units(block + EXPR_UNIT, left, left_bytes);
    node->operands = EXPR_HAS_LEFT | (left->operands & EXPR_HOLDS_TEXT);
    expr_give_block(left, left_bytes);
  }
  if (right) {
    expr_copy_units(block + EXPR_UNIT + left_bytes, right, right_bytes);
    node->right = static_cast<uint32_t>((EXPR_UNIT + left_bytes) / EXPR_UNIT);
    node->operands |= right->operands & EXPR_HOLDS_TEXT;
    expr_give_block(right, right_bytes);
  }
  return node;
}

ExprNode *new_ref_node(int op, CellRef ref) {
  ExprNode *node = expr_leaf(op, ref.flags & EXPR_FLAG_BITS);
  node->e.v.cell = ref.cell;
  return node;
}

ExprNode *new_range_node(int op, RangeRef range) {
  int flags = (range.first.flags & EXPR_FLAG_BITS) |
              (range.second.flags & EXPR_FLAG_BITS) << EXPR_SECOND_SHIFT;
  ExprNode *node = expr_leaf(op, flags);
  node->e.r.first.cell = range.first.cell;
  node->e.r.second.cell = range.second.cell;
  return node;
}

ExprNode *new_number_node(int op, double value) {
  ExprNode *node = expr_leaf(op, 0);
  node->e.k = value;
  return node;
}

ExprNode *new_string_node(char *text) {
  ExprNode *node = expr_leaf(OP_STRING, 0);
  node->operands = EXPR_HOLDS_TEXT;
  node->e.s = text;
  return node;
}

// --- release ---

// Frees the strings of the nodes in [from, to) of a block.
static void expr_free_strings(char *from, char *to) {
  for (char *p = from; p < to;) {
    ExprNode *node = reinterpret_cast<ExprNode *>(p);
    if (node->op == OP_STRING && node->e.s)
      zarnxfree(node->e.s);
    p += expr_node_size(node->op);
  }
}

// A formula's block is replaced in a big sheet seldom from the cache: the cache
// lines it spans are asked for at once, rather than one after the other as the
// walk down its spine and then along its nodes reaches them.
enum { EXPR_NEAR_LINES = 4, EXPR_CACHE_LINE = 64 };

void free_expr(ExprNode *node) {
  if (!node)
    return;
  char *block = reinterpret_cast<char *>(node);
  for (int line = 0; line <= EXPR_NEAR_LINES; line++)
    __builtin_prefetch(block + line * EXPR_CACHE_LINE);
  size_t bytes = expr_span(node);
  if (node->operands & EXPR_HOLDS_TEXT)
    expr_free_strings(block, block + bytes);
  expr_give_block(block, bytes);
}

// The operand moved to a block of its own; the strings of the rest freed.
static ExprNode *expr_take_operand(ExprNode *node, ExprNode *kept) {
  char *block = reinterpret_cast<char *>(node);
  size_t bytes = expr_tree_size(node);
  if (!kept) {
    free_expr(node);
    return nullptr;
  }
  char *from = reinterpret_cast<char *>(kept);
  size_t kept_bytes = expr_tree_size(kept);
  char *copy = expr_take_block(kept_bytes);
  memcpy(copy, from, kept_bytes);
  expr_free_strings(block, from);
  expr_free_strings(from + kept_bytes, block + bytes);
  expr_give_block(block, bytes);
  return reinterpret_cast<ExprNode *>(copy);
}

ExprNode *take_left(ExprNode *node) { return expr_take_operand(node, expr_left(node)); }
ExprNode *take_right(ExprNode *node) { return expr_take_operand(node, expr_right(node)); }

// --- copy with offsets ---

// The corner's cell moved by the offsets on its relative coordinates.
static Cell *expr_moved_cell(const Cell *cell, int flags, int row_offset, int col_offset) {
  int row = cell->row + ((flags & FIXED_ROW) ? 0 : row_offset);
  int col = cell->col + ((flags & FIXED_COL) ? 0 : col_offset);
  return lookup_cell(row, col);
}

// The block copied whole, then its nodes visited in order (as a walk from the root
// reaches them): strings copied, and with move the references moved, except under
// a fixed node.
static ExprNode *expr_copy_block(const ExprNode *node, bool move, int row_offset, int col_offset) {
  if (!node)
    return nullptr;
  size_t bytes = expr_tree_size(node);
  char *copy = expr_take_block(bytes);
  memcpy(copy, node, bytes);
  char *fixed_end = copy;  // the end of the fixed operand being visited
  for (char *p = copy; p < copy + bytes;) {
    ExprNode *n = reinterpret_cast<ExprNode *>(p);
    int dr = p < fixed_end ? 0 : row_offset, dc = p < fixed_end ? 0 : col_offset;
    if (n->op == OP_STRING) {
      n->e.s = n->e.s ? zarnxstrdup(n->e.s) : nullptr;
    } else if (!move) {
    } else if (is_range_op(n->op)) {
      n->e.r.first.cell = expr_moved_cell(n->e.r.first.cell, range_first_flags(n), dr, dc);
      n->e.r.second.cell = expr_moved_cell(n->e.r.second.cell, range_second_flags(n), dr, dc);
    } else if (n->op == OP_REF) {
      n->e.v.cell = expr_moved_cell(n->e.v.cell, ref_flags(n), dr, dc);
    } else if (n->op == OP_FIXED && p >= fixed_end) {
      fixed_end = p + expr_tree_size(n);
    }
    p += expr_node_size(n->op);
  }
  return reinterpret_cast<ExprNode *>(copy);
}

ExprNode *copy_expr(ExprNode *node, int row_offset, int col_offset) {
  return expr_copy_block(node, true, row_offset, col_offset);
}

ExprNode *clone_expr(const ExprNode *node) { return expr_copy_block(node, false, 0, 0); }

ExprNode *copy_expr_by_nodes(const ExprNode *node, int row_offset, int col_offset) {
  if (!node)
    return nullptr;
  if (is_range_op(node->op)) {
    RangeRef r = expr_range(node);
    r.first.cell = expr_moved_cell(r.first.cell, r.first.flags, row_offset, col_offset);
    r.second.cell = expr_moved_cell(r.second.cell, r.second.flags, row_offset, col_offset);
    return new_range_node(node->op, r);
  }
  switch (node->op) {
    case OP_STRING:
      return new_string_node(node->e.s ? zarnxstrdup(node->e.s) : nullptr);
    case OP_NUMBER:
      return new_number_node(OP_NUMBER, node->e.k);
    case OP_REF: {
      CellRef ref = expr_ref(node);
      ref.cell = expr_moved_cell(ref.cell, ref.flags, row_offset, col_offset);
      return new_ref_node(OP_REF, ref);
    }
    case OP_FIXED:
      return new_node(OP_FIXED, nullptr, copy_expr_by_nodes(expr_right(node), 0, 0));
    default: {
      ExprNode *left = copy_expr_by_nodes(expr_left(node), row_offset, col_offset);
      return new_node(node->op, left, copy_expr_by_nodes(expr_right(node), row_offset, col_offset));
    }
  }
}

size_t expr_bytes_held(const ExprNode *node) {
  size_t bytes = expr_span(node);
  const char *block = reinterpret_cast<const char *>(node), *end = block + bytes;
  for (const char *p = block; p < end;) {
    const ExprNode *n = reinterpret_cast<const ExprNode *>(p);
    if (n->op == OP_STRING && n->e.s)
      bytes += strlen(n->e.s) + 1;
    p += expr_node_size(n->op);
  }
  return bytes;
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

// The tree's nodes are the bytes it spans: one pass over them.
int is_constant_expr(const ExprNode *node) {
  const char *p = reinterpret_cast<const char *>(node), *end = p + expr_span(node);
  while (p < end) {
    const ExprNode *n = reinterpret_cast<const ExprNode *>(p);
    if (n->op == OP_REF || is_range_op(n->op) || expr_is_volatile(n->op))
      return 0;
    p += expr_node_size(n->op);
  }
  return 1;
}

bool expr_deeper_than(const ExprNode *node, int limit) {
  // Every node takes a unit at least, so a block of no more units than limit has no
  // more levels: the common formula costs one pass down its right spine.
  if (expr_tree_size(node) / EXPR_UNIT <= size_t(limit))
    return false;
  struct Level {
    const ExprNode *node;
    int depth;
  };
  std::vector<Level> todo{{node, 1}};
  while (!todo.empty()) {
    Level at = todo.back();
    todo.pop_back();
    if (at.depth > limit)
      return true;
    if (const ExprNode *right = expr_right(at.node))
      todo.push_back({right, at.depth + 1});
    if (const ExprNode *left = expr_left(at.node))
      todo.push_back({left, at.depth + 1});
  }
  return false;
}

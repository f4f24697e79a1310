// Expression trees: the node record and its block, every node kind with its code,
// the accessors of packed fields, the constructors, freeing, copying with offsets.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sheet/sheet.h"

enum { FIXED_ROW = 0x01, FIXED_COL = 0x02 };

// A reference to one cell: the record itself plus which coordinates are absolute.
struct CellRef {
  int flags;  // FIXED_ROW | FIXED_COL
  Cell *cell; // never null in a tree built by the grammar
};

// Two corners exactly as written (not put in order).
struct RangeRef {
  CellRef first, second;
};

// Node kinds. Binary operators use their character; functions start at 256; the
// kinds whose low byte has bit 0x80 have the range shape.
enum : int {
  OP_ADD = '+', OP_SUB = '-', OP_MUL = '*', OP_DIV = '/', OP_MOD = '%', OP_POW = '^',
  OP_LT = '<', OP_EQ = '=', OP_GT = '>', OP_AND = '&', OP_OR = '|', OP_CONCAT = '#',
  OP_COND = '?', OP_ALT = ':', OP_ARGS = ',', OP_NEG = 'm', OP_NOT = '~', OP_FIXED = 'f',
  OP_NUMBER = 'k', OP_STRING = '$', OP_REF = 'v',

  OP_PROD = 170, OP_SUM = 171, OP_AVG = 225, OP_COUNT = 227, OP_STDDEV = 243,

  OP_ACOS = 256, OP_ASIN, OP_ATAN, OP_CEIL, OP_COS, OP_EXP, OP_FABS, OP_FLOOR,
  OP_HYPOT = 264, OP_LN, OP_LOG, OP_POWF, OP_SIN, OP_SQRT, OP_TAN, OP_DTR,
  OP_RTD = 272, OP_MIN_UNUSED_ = 273, OP_MAX_UNUSED_ = 274,
  OP_RND = 275, OP_HOUR, OP_MINUTE, OP_SECOND, OP_MONTH, OP_DAY, OP_YEAR,
  OP_NOW = 282, OP_DATE, OP_FMT, OP_SUBSTR, OP_STON, OP_EQS, OP_EXT, OP_LIST,
  OP_MAX = 290, OP_MIN, OP_NVAL, OP_SVAL, OP_PV, OP_FV, OP_PMT, OP_STINDEX,
  OP_LOOKUP = 298, OP_ATAN2, OP_INDEX, OP_DTS, OP_TTS, OP_ABS, OP_HLOOKUP,
  OP_VLOOKUP = 305, OP_ROUND, OP_IF, OP_MYROW, OP_MYCOL, OP_COLTOA, OP_UPPER,
  OP_LOWER = 312, OP_CAPITAL, OP_NUMITER,
  OP_MATRIX_ADD = 315, OP_MATRIX_SUB, OP_MATRIX_INV, OP_MATRIX_MULT, OP_MATRIX_TRANS,

  OP_RANGE_MIN = 273 + 128, OP_RANGE_MAX = 274 + 128,
  // the range operand of a lookup function: the function's code + 128
  OP_RANGE_ARG = 128,
};
static_assert(OP_MAX_UNUSED_ == 274 && OP_NUMITER == 314 && OP_ATAN2 == 299 && OP_CAPITAL == 313);

// Whether a kind has the range shape.
inline bool is_range_op(int op) { return (op & 0x80) != 0; }

// A formula is one block: its nodes in prefix order, each taking only the bytes
// of its kind. Every node starts with an 8-byte header (the kind, the reference
// flags, which operands an operator has and where its right one starts); an
// operator is that header alone, its left operand following at once; a number,
// a string or a reference adds one word (16 bytes), a range two (24). So A0*2+1
// is 64 bytes and @sum(A0:J0) 24. The offsets are relative, so a block can be
// moved or copied whole. A walker reads only the fields of its node's kind, and
// nothing copies a whole ExprNode (a short node has no bytes past its payload);
// only the root of a block may be freed, and a tree given to new_node becomes
// part of the new block (the old one is gone).
struct ExprCell {
  Cell *cell;
};
// A range node's two corners exactly as written (not put in order).
struct ExprCorners {
  ExprCell first, second;
};

enum { EXPR_HAS_LEFT = 1, EXPR_HOLDS_TEXT = 2, EXPR_UNIT = 8 };

struct ExprNode {
  uint16_t op;
  uint8_t flags;     // OP_REF: FIXED_ROW | FIXED_COL; range kinds: the first corner's,
                     // and the second's shifted by EXPR_SECOND_SHIFT
  uint8_t operands;  // operator kinds: EXPR_HAS_LEFT when the left operand follows;
                     // every kind: EXPR_HOLDS_TEXT when a string node lies in the tree
  uint32_t right;    // operator kinds: the right operand's distance in EXPR_UNITs, 0: none
  union {
    double k;       // OP_NUMBER
    char *s;        // OP_STRING: owned, NUL-terminated
    ExprCell v;     // OP_REF: the cell (flags in the header)
    ExprCorners r;  // range kinds: the corners' cells (flags in the header)
  } e;              // absent in operator nodes
};
static_assert(OP_MATRIX_TRANS < 0x10000 && OP_RANGE_MAX < 0x10000, "kinds fit the header");
static_assert(sizeof(ExprNode) == 3 * EXPR_UNIT && offsetof(ExprNode, e) == EXPR_UNIT);

enum { EXPR_FLAG_BITS = FIXED_ROW | FIXED_COL, EXPR_SECOND_SHIFT = 2 };

// The bytes a node of this kind takes.
size_t expr_node_size(int op);
// The bytes of a whole tree (its block, or the part of a block it spans).
size_t expr_tree_size(const ExprNode *node);

inline ExprNode *expr_left(const ExprNode *node) {
  const char *at = reinterpret_cast<const char *>(node) + EXPR_UNIT;
  return (node->operands & EXPR_HAS_LEFT)
             ? const_cast<ExprNode *>(reinterpret_cast<const ExprNode *>(at))
             : nullptr;
}
inline ExprNode *expr_right(const ExprNode *node) {
  const char *at = reinterpret_cast<const char *>(node) + size_t(node->right) * EXPR_UNIT;
  return node->right ? const_cast<ExprNode *>(reinterpret_cast<const ExprNode *>(at)) : nullptr;
}

inline int ref_flags(const ExprNode *node) { return node->flags & EXPR_FLAG_BITS; }
inline CellRef expr_ref(const ExprNode *node) { return CellRef{ref_flags(node), node->e.v.cell}; }

inline int range_first_flags(const ExprNode *node) { return node->flags & EXPR_FLAG_BITS; }
inline int range_second_flags(const ExprNode *node) {
  return (node->flags >> EXPR_SECOND_SHIFT) & EXPR_FLAG_BITS;
}
inline RangeRef expr_range(const ExprNode *node) {
  return RangeRef{CellRef{range_first_flags(node), node->e.r.first.cell},
                  CellRef{range_second_flags(node), node->e.r.second.cell}};
}

ExprNode *new_node(int op, ExprNode *left, ExprNode *right);
ExprNode *new_ref_node(int op, CellRef ref);
ExprNode *new_range_node(int op, RangeRef range);
ExprNode *new_number_node(int op, double value);
ExprNode *new_string_node(char *text);  // takes ownership of text
void free_expr(ExprNode *node);
// An operator's operand as a tree (a block) of its own; the operator and its
// other operand are freed.
ExprNode *take_left(ExprNode *node);
ExprNode *take_right(ExprNode *node);
size_t expr_blocks_free();  // blocks released and not yet taken again
ExprNode *copy_expr(ExprNode *node, int row_offset, int col_offset);
// copy_expr node by node through the constructors: the slow form, kept to check
// the block copy against.
ExprNode *copy_expr_by_nodes(const ExprNode *node, int row_offset, int col_offset);
// The same tree with the same cell records (nothing moved or re-resolved), its
// strings copied.
ExprNode *clone_expr(const ExprNode *node);
// The bytes of the tree and of the strings it owns.
size_t expr_bytes_held(const ExprNode *node);
int is_constant_expr(const ExprNode *node);
// The deepest tree a formula may build: a chain of operators (1+1+...+1) or of
// arguments nests one level a link without any parenthesis, and the evaluator,
// the index and the printer walk a tree by recursion, some 100 bytes of stack a
// level (several times that in a sanitizer's build, which still walks this deep).
// A deeper formula is refused with a message instead of ending the program.
enum { MAX_FORMULA_DEPTH = 16384 };
// Whether the tree has more than limit levels, found without recursion.
bool expr_deeper_than(const ExprNode *node, int limit);

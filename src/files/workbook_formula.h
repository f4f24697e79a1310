// Formulas between workbooks and the language: the table of the functions both
// have (workbook_functions.cpp), the reader of a workbook formula into a tree
// (workbook_formula_in.cpp) and the writer of a tree as a workbook formula
// (workbook_formula_out.cpp). Workbooks number rows from 1, we from 0: A1 is A0.
#pragma once
#include <string>
#include "formula/expr.h"

// Why a formula has no translation; ORDER workbook_kept_words.
enum {
  WB_KEPT_FUNCTION = 0,  // a function we do not have
  WB_KEPT_SHEET,         // a reference to another sheet or file
  WB_KEPT_ARRAY,         // an array formula
  WB_KEPT_NAME,          // a defined name, a whole row or column
  WB_KEPT_ARGUMENTS,     // a function we have, but not with these arguments
  WB_KEPT_SYNTAX,        // a text we cannot read
  WB_KEPT_OUTSIDE,       // a reference beyond the table
  WB_KEPT_COUNT
};
const char *workbook_kept_words(int reason);  // "unknown functions" and so on

// How the arguments of a workbook function become ours.
enum {
  WBF_ONE,     // NAME(x) = @name(x)
  WBF_TWO,     // NAME(x, y) = @name(x, y)
  WBF_SWAP,    // ATAN2(x, y) = @atan2(y, x)
  WBF_RANGE,   // NAME(range, ...) = @name(range) (+ or * over several)
  WBF_MAXMIN,  // MAX(a, ...) = @max(range) or @max(a, ...)
  WBF_IF,      // IF(c, a[, b]) = @if(c, a, b) (b 0 when missing)
  WBF_LOGIC,   // AND(a, b, ...) = a & b & ..., OR with |
  WBF_NOT,     // NOT(a) = !a
  WBF_FINANCE, // PMT(rate, n, x) = -@pmt(x, rate, n); PV and FV the same
  WBF_LOOKUP,  // VLOOKUP(k, range, n[, TRUE]) = @vlookup(k, range, n - 1)
  WBF_INDEX,   // INDEX(range, i) = @index(i, range), a range of one row or column
  WBF_ROUND,   // ROUND(x, n): halves away from zero, built of @floor
  WBF_CONST,   // TRUE() and FALSE(): 1 and 0
};

// One function both have. op is our node kind (the list form for MAX and MIN;
// for TRUE and FALSE the value).
struct WorkbookFunction {
  const char *name;  // the workbook's name, upper case
  int op;
  int shape;  // WBF_*
};
// The function of that name (any case, length n), or null.
const WorkbookFunction *workbook_function_named(const char *name, size_t n);
// The workbook function that writes our node kind op, or null.
const WorkbookFunction *workbook_function_of_op(int op);

// Reads a workbook formula (xlsx grammar, or ods grammar when ods is set) with
// the file's A1 placed at our (row0, col0): the tree, or null with the reason in
// *reason. A reference naming own_sheet (the sheet being read; any case) is one
// of its own cells; any other sheet's has no translation.
ExprNode *workbook_formula_in(const char *text, size_t length, bool ods, int row0, int col0,
                              int *reason, const char *own_sheet = nullptr);

// The cells written: our rows row0..row1 and columns col0..col1, (row0, col0)
// becoming the file's A1.
struct WorkbookRange {
  int row0, col0, row1, col1;
};
// Writes the tree as a workbook formula (without the leading '='; ods: the of:
// grammar, "of:=" included) into out. False when it has no faithful form (out is
// then undefined): a function without one, or a reference to a cell outside the
// range, which the file would not hold.
bool workbook_formula_out(const ExprNode *node, bool ods, const WorkbookRange &range, std::string *out);

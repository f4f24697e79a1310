// The functions a workbook formula and ours both have, with the way their
// arguments turn into each other (the shapes of workbook_formula.h). The manual
// page's table of formulas lists the same pairs.
#include <cstring>
#include <iterator>
#include <strings.h>
#include "files/workbook_formula.h"

// Read in both directions; where two names give one kind (INT and FLOOR would),
// the first entry is the one written.
static const WorkbookFunction workbook_functions[] = {
    {"SUM", OP_SUM, WBF_RANGE},
    {"PRODUCT", OP_PROD, WBF_RANGE},
    {"AVERAGE", OP_AVG, WBF_RANGE},
    {"COUNT", OP_COUNT, WBF_RANGE},
    {"STDEV", OP_STDDEV, WBF_RANGE},
    {"MAX", OP_MAX, WBF_MAXMIN},
    {"MIN", OP_MIN, WBF_MAXMIN},
    {"ABS", OP_ABS, WBF_ONE},
    {"SQRT", OP_SQRT, WBF_ONE},
    {"INT", OP_FLOOR, WBF_ONE},
    {"EXP", OP_EXP, WBF_ONE},
    {"LN", OP_LN, WBF_ONE},
    {"LOG10", OP_LOG, WBF_ONE},
    {"SIN", OP_SIN, WBF_ONE},
    {"COS", OP_COS, WBF_ONE},
    {"TAN", OP_TAN, WBF_ONE},
    {"ASIN", OP_ASIN, WBF_ONE},
    {"ACOS", OP_ACOS, WBF_ONE},
    {"ATAN", OP_ATAN, WBF_ONE},
    {"ATAN2", OP_ATAN2, WBF_SWAP},
    {"POWER", OP_POWF, WBF_TWO},
    {"ROUND", OP_ROUND, WBF_ROUND},
    {"IF", OP_IF, WBF_IF},
    {"AND", OP_AND, WBF_LOGIC},
    {"OR", OP_OR, WBF_LOGIC},
    {"NOT", OP_NOT, WBF_NOT},
    {"VLOOKUP", OP_VLOOKUP, WBF_LOOKUP},
    {"HLOOKUP", OP_HLOOKUP, WBF_LOOKUP},
    {"INDEX", OP_INDEX, WBF_INDEX},
    {"PMT", OP_PMT, WBF_FINANCE},
    {"PV", OP_PV, WBF_FINANCE},
    {"FV", OP_FV, WBF_FINANCE},
    {"UPPER", OP_UPPER, WBF_ONE},
    {"LOWER", OP_LOWER, WBF_ONE},
    {"EXACT", OP_EQS, WBF_TWO},  // texts equal byte for byte (the workbooks' = ignores case)
    {"TRUE", 1, WBF_CONST},
    {"FALSE", 0, WBF_CONST},
};

// ORDER WB_KEPT_*.
static const char *const kept_words[] = {
    "unknown functions", "other sheets", "array formulas", "names or whole rows and columns",
    "arguments without a faithful form", "unreadable formulas", "references beyond the table",
};
static_assert(std::size(kept_words) == WB_KEPT_COUNT);

const char *workbook_kept_words(int reason) {
  return reason >= 0 && reason < WB_KEPT_COUNT ? kept_words[reason] : "?";
}

const WorkbookFunction *workbook_function_named(const char *name, size_t n) {
  for (const WorkbookFunction &f : workbook_functions)
    if (strlen(f.name) == n && strncasecmp(f.name, name, n) == 0)
      return &f;
  return nullptr;
}

const WorkbookFunction *workbook_function_of_op(int op) {
  for (const WorkbookFunction &f : workbook_functions)
    if (f.shape != WBF_CONST && f.op == op)
      return &f;
  return nullptr;
}

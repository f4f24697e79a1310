// TEMPORARY: placeholder for the parse-error report until it is built; the helper
// that builds it deletes this file.
#include "formula/formula.h"
#include "frontend.h"
void parse_error(const char *message) { show_note(message); }

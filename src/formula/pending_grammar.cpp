// TEMPORARY: placeholders for the grammar and the expression text until they are
// built; the helper that builds them deletes this file.
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"
int parse_line() { show_error("parse_line: not built yet"); return 1; }
void expr_to_text(ExprNode *, int) {}
void formula_text_of_cell(int, int) { line_buf[line_pos < 0 ? 0 : line_pos] = '\0'; }
void edit_line_let(int, int) { line_buf[0] = '\0'; line_pos = 0; }
void edit_line_label(int, int) { line_buf[0] = '\0'; line_pos = 0; }
void edit_line_fmt(int, int) { line_buf[0] = '\0'; line_pos = 0; }

// Definitions of the formula language's globals (declared in lexer.h, expr.h and
// formula.h), with their start-up values; line_buf is in line_buffer.cpp.
#include "formula/formula.h"
#include "formula/lexer.h"

int line_pos = -1;
TokenValue token_value;

int parse_error_count;
int eval_error;
int expr_illegal;
int my_row, my_col;
int numiter;
int rndinfinity;
int extfun;
char *ext_result;

int autocalc = 1;
int calc_order = ORDER_BY_ROWS;
int iterations = 10;
double prescale = 1.0;
int loading_depth;
int recalc_full;
long recalc_evaluations;

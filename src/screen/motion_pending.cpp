// TEMPORARY: placeholders for cursor motion, goto and search until they are built;
// the helper that builds them deletes this file.
#include <cstdlib>
#include "frontend.h"
#include "screen/session.h"
static void pending(const char *what) { show_error("%s: not built yet", what); }
void move_right(int) { pending("move_right"); }
void move_left(int) { pending("move_left"); }
void move_down(int) { pending("move_down"); }
void move_up(int) { pending("move_up"); }
void end_of_block(int, int) { pending("end_of_block"); }
void next_filled_cell(int) { pending("next_filled_cell"); }
void prev_filled_cell(int) { pending("prev_filled_cell"); }
void goto_cell(int row, int col) { cursor_row = row; cursor_col = col; }
void search_value(double, int) { pending("search_value"); }
void search_text(char *text) { free(text); pending("search_text"); }
void go_last() { pending("go_last"); }

// TEMPORARY: placeholders for the row, column and range commands until they are
// built; the helper that builds them deletes this file.
#include "frontend.h"
#include "sheet/sheet.h"
// Each command here hands its own name to one helper, which puts it into an error message and
// returns, so hide_rows(3) shows "hide_rows: not built yet". The arguments are unnamed and unread,
// and the bodies themselves touch neither the table nor the undo records.
static void pending(const char *what) { show_error("%s: not built yet", what); }
void make_row_gap(int) { pending("make_row_gap"); }
void remove_row(int) { pending("remove_row"); }
void make_col_gaps(int, int) { pending("make_col_gaps"); }
void remove_cols(int, int) { pending("remove_cols"); }
void insert_rows(int) { pending("insert_rows"); }
void delete_rows(int) { pending("delete_rows"); }
void append_row() { pending("append_row"); }
void append_col() { pending("append_col"); }
void pull_rows() { pending("pull_rows"); }
void pull_cols() { pending("pull_cols"); }
// Returns normally after the message, so a caller such as copy_range carries on with its next
// steps, with the destination cells still in their slots.
void erase_to_pull(int, int, int, int) { pending("erase_to_pull"); }
void valueize_range(int, int, int, int) { pending("valueize_range"); }
void hide_rows(int) { pending("hide_rows"); }
void hide_cols(int) { pending("hide_cols"); }
void hide_row(int) { pending("hide_row"); }
void hide_col(int) { pending("hide_col"); }
void show_rows(int, int) { pending("show_rows"); }
void show_cols(int, int) { pending("show_cols"); }
void prefill_show_rows() { pending("prefill_show_rows"); }
void prefill_show_cols() { pending("prefill_show_cols"); }
void format_cols(int, int, int, int, int) { pending("format_cols"); }
void erase_range(Cell *, Cell *) { pending("erase_range"); }
void copy_range(Cell *, Cell *, Cell *, Cell *) { pending("copy_range"); }
void copy_block(int, int, int, int, int, int) { pending("copy_block"); }
void fill_range(Cell *, Cell *, double, double) { pending("fill_range"); }
void lock_range(Cell *, Cell *) { pending("lock_range"); }
void unlock_range(Cell *, Cell *) { pending("unlock_range"); }
// The format text is neither copied nor freed here, so it stays with the caller.
void format_range(Cell *, Cell *, const char *) { pending("format_range"); }

// The two option menus: toggles that report their new state on the message line,
// the newline action and its limits, and the pre-filled "set" statement.
#include <cctype>
#include "files/files.h"
#include "formula/formula.h"
#include "frontend.h"
#include "menus/menu_layout.h"
#include "menus/menu_prefill.h"
#include "menus/menus.h"
#include "session/session.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// Flips an option and reports it: "<what> enabled." or "<what> disabled.". The undo
// step (when the saved sheet carries the option) is "enable <what>" or "disable <what>".
static void option_toggle(int *option, const char *what) {
  undo_note_options();
  undo_name_step("%sable %c%s", *option ? "dis" : "en", tolower(static_cast<unsigned char>(what[0])),
                 what + 1);
  *option = !*option;
  show_error("%s %sabled.", what, *option ? "en" : "dis");
}

static void option_set() {
  menu_prefill_line("set ");
  show_error("Options: byrows, bycols, iterations=n, tblstyle=(0|tbl|latex|tex)");
}

// The toggles of the first menu; the control keys of the command loop reach them too.
static void option_toggle_item(int item) {
  switch (item) {
  case OPTION_AUTO: option_toggle(&autocalc, "Automatic recalculation"); break;
  case OPTION_NUMERIC: option_toggle(&numeric_mode, "Numeric input"); break;
  case OPTION_TOP: option_toggle(&show_top_line, "Top line"); break;
  case OPTION_CELL: option_toggle(&cell_cursor, "Cell highlighting"); break;
  case OPTION_ENCRYPT: option_toggle(&encrypt_files, "Encryption"); break;
  case OPTION_AUTOLABEL: option_toggle(&autolabel, "Autolabel"); break;
  default: return;
  }
  redraw_all++;
  modified++;
}

int option_menu(int item) {
  bool shown = item < 0;
  if (shown)
    item = menu_action(option_menu_items, run_menu(option_menu_items, OPTION_MENU_ITEMS));
  switch (item) {
  case 0: return shown ? MENU_BACK : MENU_DONE;
  case OPTION_SET: option_set(); break;
  case OPTION_MORE: return more_options_menu(-1);
  default: option_toggle_item(item); break;
  }
  return MENU_DONE;
}

// --- the second option menu ---

static void more_prescale() {
  undo_note_options();
  undo_name_step("%sable prescale", prescale == 1.0 ? "en" : "dis");
  if (prescale == 1.0) {
    prescale = 0.01;
    show_error("Prescale enabled.");
  } else {
    prescale = 1.0;
    show_error("Prescale disabled.");
  }
}

// RETURN after an entry: stays, then down, then right, then stays again.
static void more_nl_action() {
  undo_note_options();
  craction = (craction + 1) % 3;
  static const char *const actions[3] = {"no action", "down row", "right column"};
  undo_name_step("set %s after new line", actions[craction]);
  switch (craction) {
  case 1: show_error("Down row after new line"); break;
  case 2: show_error("Right column after new line"); break;
  default: show_error("No action after new line"); break;
  }
}

static void more_limits() {
  undo_note_options();
  undo_name_step("set row and column limits at %s", cell_name(cursor_row, cursor_col));
  rowlimit = cursor_row;
  collimit = cursor_col;
  show_error("Row and column limits set");
}

int more_options_menu(int item) {
  bool shown = item < 0;
  if (shown)
    item = menu_action(more_options_menu_items,
                       run_menu(more_options_menu_items, MORE_OPTIONS_MENU_ITEMS));
  switch (item) {
  case 0: return shown ? MENU_BACK : MENU_DONE;
  case MORE_PRESCALE: more_prescale(); break;
  case MORE_EXTFUN: option_toggle(&extfun, "External functions"); break;
  case MORE_NL_ACTION: more_nl_action(); break;
  case MORE_LIMITS: more_limits(); break;
  case MORE_SET: option_set(); return MENU_DONE;
  case MORE_TITLES: data_titles_at_cursor(); return MENU_DONE;
  default: return MENU_DONE;
  }
  redraw_all++;
  modified++;
  return MENU_DONE;
}

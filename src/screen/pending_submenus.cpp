// TEMPORARY: weak stand-ins for the submenus that the command loop's keys run
// directly, until the menus are built; their definitions replace these at link
// time, and their developer deletes this file.
#include "frontend.h"
#include "menus/menus.h"
static void pending_menu(const char *name) { show_error("The %s menu is not available yet", name); }
__attribute__((weak)) void range_menu(int) { pending_menu("Range"); }
__attribute__((weak)) void rowcol_menu(int) { pending_menu("Column/Row"); }
__attribute__((weak)) void option_menu(int) { pending_menu("Option"); }
__attribute__((weak)) void more_options_menu(int) { pending_menu("Option"); }
__attribute__((weak)) void file_menu(int) { pending_menu("File"); }
__attribute__((weak)) int run_menu(int, const char *const[], const char *const[]) { return 0; }

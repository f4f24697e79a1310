// TEMPORARY: a weak stand-in for the main menu until the menus are built; their
// definition replaces it at link time, and their developer deletes this file.
#include "frontend.h"
#include "screen/screen.h"
__attribute__((weak)) void main_menu() { show_error("The menus are not available yet"); }

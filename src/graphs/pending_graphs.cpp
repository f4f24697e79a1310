// TEMPORARY: a placeholder for the graph menu until the graph dialogs are built;
// their developer deletes this file.
#include "frontend.h"
#include "graphs/graphs.h"

void graph_menu() { show_error("Graphs are not available yet"); }

// The start-up state of a window session for each test: the engine as at start-up
// (an empty 100 x 30 table), an empty 80 x 26 fake window already exposed, the view
// at A0, no line being edited, no count typed.
#pragma once
#include "fake_window.h"

void reset_window_session(int cols = 80, int lines = 25);
// Executes one command-language line as RETURN would, then recalculates.
void run_line(const char *text);
// A full redraw, as the first exposure gives.
void redraw_screen();

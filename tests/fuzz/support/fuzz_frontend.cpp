// The screen functions and fatal_error of the fuzz targets; their messages and
// questions are the quiet front end's (tests/quiet/).
#include <cstdio>
#include <cstdlib>
#include "frontend.h"

void update_screen(int) {}
void draw_top_line() {}

void fatal_error(const char *message) {
  fprintf(stderr, "%s\n", message);
  abort();  // a fatal error is a finding for the fuzzer
}

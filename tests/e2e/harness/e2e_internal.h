// Pieces of the end-to-end harness shared by its files (not for tests).
#pragma once
#include <X11/Xlib.h>
#include <string>
#include "e2e_harness.h"

Display *e2e_connection();
[[noreturn]] void e2e_abort(const char *why);

// Decodes the window into text rows and inverse flags (e2e_decode.cpp).
void e2e_decode_window(Window window, E2eScreen *screen);
// The character cell size of the font the program uses.
void e2e_cell_size(int *width, int *height);
// Writes the window as PNG (through convert when it is installed) or PPM; the name
// actually written.
std::string e2e_write_image(Window window, const std::string &path_without_extension);

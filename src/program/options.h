// The command line of the window program: the options, the usage text and the
// options that take effect only after the file was loaded.
#pragma once

// Options remembered while the file loads, applied afterwards in a fixed order.
struct DeferredOptions {
  int manual;     // -m
  int numeric;    // -n
  int by_cols;    // -c
  int by_rows;    // -r
};

// Reads the options (exiting with status 1 on -h or an unknown letter), sets the
// immediate ones and program_name, and returns the file argument or null.
const char *parse_options(int argc, char **argv, DeferredOptions *deferred);
void print_usage();
// -m, -n, -c, -r in that order, so -r always wins over -c.
void apply_deferred_options(const DeferredOptions *deferred);

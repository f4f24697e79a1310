// plexa-batch, the headless front end: its command line, its run and the counters
// its user-facing functions keep for the exit status.
#pragma once
#include <cstdio>

enum { EXIT_OK = 0, EXIT_PROBLEM = 1, EXIT_USAGE = 2 };
enum { OUTPUT_DATABASE, OUTPUT_LISTING, OUTPUT_TABLE, OUTPUT_NOTHING };

// One FILE or -e LINE argument, in command-line order.
struct BatchArg {
  const char *text;  // the file name ("-": standard input) or the line
  int is_line;       // 1: -e LINE
};

struct BatchOptions {
  int encrypt;        // -x
  int allow_extfun;   // -E
  int overwrite_changed;  // -f: replace a file changed on disk since it was read
  int output;         // OUTPUT_*
  int style;          // tblstyle for -t
  int separator;      // -s: of the .csv and .tsv files read (csv_separator); 0 none
  int decimal_comma;  // -d: decimal commas in them (csv_decimal_comma)
  const char *out_file;  // -o FILE, or null: standard output
  BatchArg *args;     // argc entries at most, owned
  int arg_count;
  int help;           // --help
};

// Reads the command line; false with the reason on standard error.
bool batch_parse_args(int argc, char **argv, BatchOptions *options);
void batch_usage(FILE *out);
void batch_help(FILE *out);

// -e lines rejected before or by the parser; the parse errors of file lines are
// parse_error_count.
extern int batch_rejected_lines;
// Questions asked: each went unanswered, so what it asked about was not done.
extern int batch_unanswered;

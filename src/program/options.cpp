// The command line: option letters, the usage text and the deferred options.
#include "program/options.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "files/csv.h"
#include "files/files.h"
#include "frontend.h"
#include "formula/formula.h"
#include "screens/screens.h"
#include "session/session.h"
#include "session/window.h"

const char *program_name = "plexa";  // set from argv[0] by read_options

static const char *const usage_lines[] = {
    "Plexa [-h] [-c] [-m] [-n] [-r] [-x] [-fn font] [filename]\n\n",
    "         -c:  Column order recalculation.  Default row order.\n",
    "         -m:  Manual recalculation.  Default automatic\n",
    "         -n:  Standard Data entry mode.  Default numeric\n",
    "         -r:  Row order recalculation.  Default row order\n",
    "         -x:  File read/write use encryption.  Default off.\n\n",
    "        -fn:  Change the font size\n\n",
    "         -h:  Command line help \n",
    "Options can be changed through ctrl-t toggle commands.\n\n",
};

void print_usage() {
  for (const char *line : usage_lines)
    fputs(line, stdout);
  fflush(stdout);
}

// The text after the last '/', or the whole argument when it has none.
static const char *options_program_name(const char *argv0) {
  const char *slash = strrchr(argv0, '/');
  return slash ? slash + 1 : argv0;
}

[[noreturn]] static void options_unknown(char letter) {
  fprintf(stderr, "%s: unrecognized option: \"%c\"\n", program_name, letter);
  print_usage();
  exit(1);
}

const char *parse_options(int argc, char **argv, DeferredOptions *deferred) {
  *deferred = DeferredOptions{};
  font_name = nullptr;
  program_name = argc > 0 ? options_program_name(argv[0]) : "plexa";
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; i++) {
    switch (argv[i][1]) {  // only the second character counts
    case 'C': craction = 2; break;
    case 'N': break;
    case 'R': craction = 1; break;
    case 'c': deferred->by_cols = 1; break;
    case 'f':
      if (i + 1 < argc)
        font_name = argv[++i];
      break;
    case 'h': print_usage(); exit(1);
    case 'm': deferred->manual = 1; break;
    case 'n': deferred->numeric = 1; break;
    case 'd': csv_decimal_comma = 1; break;  // decimal commas in .csv and .tsv files
    case 'r': deferred->by_rows = 1; break;
    case 's':  // the separator of .csv and .tsv files (the manual page; the usage text is as it was)
      if (i + 1 < argc && (csv_separator = csv_separator_named(argv[i + 1])) != 0) {
        i++;
        break;
      }
      fprintf(stderr, "%s: -s needs one separator character or the word tab\n", program_name);
      print_usage();
      exit(1);
    case 't': screen_kind = SCREEN_TERMINAL; break;  // beyond the usage text, which stays as it was
    case 'x': encrypt_files = 1; break;
    default: options_unknown(argv[i][1]);
    }
  }
  return i < argc ? argv[i] : nullptr;
}

void apply_deferred_options(const DeferredOptions *deferred) {
  if (deferred->manual)
    autocalc = 0;
  if (deferred->numeric)
    numeric_mode = 1;
  if (deferred->by_cols)
    calc_order = ORDER_BY_COLS;
  if (deferred->by_rows)
    calc_order = ORDER_BY_ROWS;
}

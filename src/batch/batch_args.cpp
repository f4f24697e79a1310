// The command line of plexa-batch:
//   plexa-batch [-x] [-E] [-f] [-s SEP] [-d] [-l | -t STYLE] [-o FILE] [-n] ARG...
// where each ARG is a FILE, "-" (standard input) or -e LINE, kept in order.
#include <cstdio>
#include <cstring>
#include "batch/batch.h"
#include "files/csv.h"
#include "sheet/sheet.h"

// The words of -t, with their table style (tblstyle) values.
struct StyleWord {
  const char *word;
  int style;
};
static const StyleWord style_words[] = {
    {"none", 0}, {"tbl", 1}, {"latex", 2}, {"tex", 3}, {"slatex", 4}, {"frame", 5},
    {"csv", 6},  {"tsv", 7},
};

// Returns false so that a caller can report and fail in one return statement. The format must hold
// exactly one %s; a fixed message is passed as the text for a plain "%s".
static bool args_fail(const char *fmt, const char *what) {
  fprintf(stderr, "plexa-batch: ");
  fprintf(stderr, fmt, what);
  fputc('\n', stderr);
  batch_usage(stderr);
  return false;
}

static bool args_style(const char *word, BatchOptions *options) {
  for (const StyleWord &s : style_words) {
    if (strcmp(word, s.word) == 0) {
      options->style = s.style;
      return true;
    }
  }
  return args_fail("unknown table style \"%s\"", word);
}

static bool args_separator(const char *word, BatchOptions *options) {
  // 0 means both "no separator given" and "word not accepted", so a 0 here has to end the parse;
  // otherwise a bad -s would pass for an absent one.
  options->separator = csv_separator_named(word);
  if (options->separator)
    return true;
  return args_fail("-s needs one separator character or the word tab, not \"%s\"", word);
}

// OUTPUT_DATABASE is 0, the value after clearing, and so doubles as "nothing chosen yet".
// Repeating a flag is accepted: "-t csv -t tsv" ends with style 7, while "-l -n" fails.
static bool args_set_output(BatchOptions *options, int output, const char *flag) {
  if (options->output != OUTPUT_DATABASE && options->output != output)
    return args_fail("%s conflicts with an earlier -l, -t or -n", flag);
  options->output = output;
  return true;
}

// The option at argv[*i] (which starts with '-'); moves *i past its argument.
static bool args_option(int argc, char **argv, int *i, BatchOptions *options) {
  const char *a = argv[*i];
  // An option that takes a value must be listed here as well as in the chain below, or its branch
  // would get a null value. Options are compared whole, so "-xE" is unknown.
  bool needs_value = strcmp(a, "-e") == 0 || strcmp(a, "-t") == 0 || strcmp(a, "-o") == 0 ||
                     strcmp(a, "-s") == 0;
  if (needs_value && *i + 1 >= argc)
    return args_fail("%s needs an argument", a);
  // Moves the caller's index too: with -e at 1 the value is argv[2], and the loop goes on at 3.
  // The value is taken as it stands, so "-o -n" names a file "-n".
  const char *value = needs_value ? argv[++*i] : nullptr;
  if (strcmp(a, "-e") == 0)
    options->args[options->arg_count++] = BatchArg{value, 1};
  else if (strcmp(a, "-t") == 0)
    return args_set_output(options, OUTPUT_TABLE, a) && args_style(value, options);
  else if (strcmp(a, "-o") == 0)
    options->out_file = value;
  else if (strcmp(a, "-s") == 0)
    return args_separator(value, options);
  else if (strcmp(a, "-x") == 0)
    options->encrypt = 1;
  else if (strcmp(a, "-E") == 0)
    options->allow_extfun = 1;
  else if (strcmp(a, "-d") == 0)
    options->decimal_comma = 1;
  else if (strcmp(a, "-f") == 0)
    options->overwrite_changed = 1;
  else if (strcmp(a, "-l") == 0)
    return args_set_output(options, OUTPUT_LISTING, a);
  else if (strcmp(a, "-n") == 0)
    return args_set_output(options, OUTPUT_NOTHING, a);
  else if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0)
    options->help = 1;
  else
    return args_fail("unknown option \"%s\"", a);
  return true;
}

bool batch_parse_args(int argc, char **argv, BatchOptions *options) {
  *options = BatchOptions{};
  // Appending needs no bounds check: argv[0] is skipped and each entry uses up at least one
  // argument.
  options->args = static_cast<BatchArg *>(zarnxmalloc(sizeof(BatchArg) * size_t(argc)));
  bool only_files = false;
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    if (!only_files && strcmp(a, "--") == 0)
      only_files = true;
    else if (only_files || a[0] != '-' || strcmp(a, "-") == 0)
      options->args[options->arg_count++] = BatchArg{a, 0};
    else if (!args_option(argc, argv, &i, options))
      return false;
  }
  // Comes before the checks below so that --help works without any ARG.
  if (options->help)
    return true;
  if (options->arg_count == 0)
    return args_fail("%s", "nothing to do: give a FILE, - or -e LINE");
  // Checked after the loop because the two options may come in either order.
  if (options->output == OUTPUT_NOTHING && options->out_file)
    return args_fail("%s", "-n and -o exclude each other");
  return true;
}

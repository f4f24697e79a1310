// plexa-batch: loads files and runs command lines with the spreadsheet engine, no
// window, then writes the recalculated sheet. Start at main; the command line is in
// batch_args.cpp, the user-facing functions in batch_frontend.cpp.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include "batch/batch.h"
#include "files/files.h"
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"
#include "sheet/sheet.h"

// --- the arguments ---

// A FILE argument: merged; the first one names the sheet, which then counts as
// unchanged, as at the start of the window program.
static void batch_load(const char *name, bool first) {
  if (strcmp(name, "-") == 0) {
    load_stream(stdin, "-");
    recalc();
  } else {
    if (first)
      snprintf(cur_file, sizeof cur_file, "%s", name);
    load_file(name, 0);
  }
  if (first)
    modified = 0;
}

// A -e LINE argument, as if typed, with the automatic recalculation after it.
static void batch_line(const char *text) {
  if (strlen(text) >= LINE_BUF_SIZE) {
    batch_rejected_lines++;
    show_error("Line too long (%zu characters, at most %d)", strlen(text), LINE_BUF_SIZE - 1);
    return;
  }
  strcpy(line_buf, text);
  line_pos = 0;
  message_shown = 0;
  if (parse_line() != 0)
    batch_rejected_lines++;
  line_pos = -1;
  if (autocalc && changed_count) {
    recalc();
    changed_count = 0;  // as the window's loop does: the next line starts clean
  }
}

static void batch_run_args(const BatchOptions *options) {
  bool first_file = true;
  for (int i = 0; i < options->arg_count; i++) {
    const BatchArg &a = options->args[i];
    if (a.is_line) {
      batch_line(a.text);
    } else {
      batch_load(a.text, first_file);
      first_file = false;
    }
  }
}

// --- the result ---

static int batch_write_stdout() {
  write_database(stdout, 0, 0, table.last_row, table.last_col);
  errno = 0;
  if (fflush(stdout) != 0 || ferror(stdout)) {
    show_error("Can't write standard output: %s", strerror(errno ? errno : EIO));
    return -1;
  }
  return 0;
}

static int batch_write(const BatchOptions *options) {
  const char *name = options->out_file ? options->out_file : "-";
  switch (options->output) {
  case OUTPUT_NOTHING:
    return 0;
  case OUTPUT_LISTING:
    printfile(name, 0, 0, table.last_row, table.last_col);
    return 0;
  case OUTPUT_TABLE:
    tblstyle = options->style;
    write_table(name, 0, 0, table.last_row, table.last_col);
    return 0;
  default:
    if (options->out_file)
      return save_file(options->out_file, 0, 0, table.last_row, table.last_col);
    return batch_write_stdout();
  }
}

static const char *batch_program_name(const char *argv0) {
  const char *slash = strrchr(argv0, '/');
  return slash ? slash + 1 : argv0;
}

int main(int argc, char **argv) {
  program_name = batch_program_name(argv[0]);
  BatchOptions options;
  if (!batch_parse_args(argc, argv, &options))
    return EXIT_USAGE;
  if (options.help) {
    batch_help(stdout);
    return EXIT_OK;
  }
  encrypt_files = options.encrypt;
  allow_file_extfun = options.allow_extfun;
  csv_separator = options.separator;
  csv_decimal_comma = options.decimal_comma;
  overwrite_changed_files = options.overwrite_changed;
  output_dash_is_stdout = 1;
  report_each_line = 1;
  // Messages may be many (a file of bad lines): write them in blocks. Prompts and
  // questions flush them first, and exit flushes the rest.
  // A file size limit makes a write fail with EFBIG, which the save reports,
  // instead of killing the program in the middle of it.
  signal(SIGXFSZ, SIG_IGN);
  static char error_buffer[1 << 16];
  setvbuf(stderr, error_buffer, _IOFBF, sizeof error_buffer);
  if (!grow_table(TABLE_CREATE, 0, 0))
    fatal_error("plexa-batch: can't create the cell table");
  batch_run_args(&options);
  recalc();
  int written = batch_write(&options);
  zarnxfree(options.args);
  // output_failures also counts the put, write and tbl of -e lines that failed.
  bool problems = written != 0 || output_failures > 0 || load_failures > 0 ||
                  batch_rejected_lines > 0 || parse_error_count > 0 || batch_unanswered > 0 ||
                  sheet_refusals > 0;
  return problems ? EXIT_PROBLEM : EXIT_OK;
}

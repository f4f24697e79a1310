// Loading and merging databases: resolving the name (current file, "*" in the
// macro directory, "~"), the unsaved-changes question before a replacing load, and
// the bookkeeping around executing the file's lines (database_lines.cpp).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include "files/csv.h"
#include "files/files.h"
#include "formula/formula.h"
#include "frontend.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"

// Files that load files (macro files) may nest this deep; a file that merges
// itself stops here instead of exhausting the stack.
enum { MAX_LOAD_DEPTH = 16 };

// The name to load: empty means cur_file, "*name" the macro directory's file.
static void load_resolve_name(const char *name, char *out) {
  if (!name || !name[0])
    snprintf(out, FILE_NAME_SIZE, "%s", cur_file);
  else if (name[0] == '*' && mdir)
    snprintf(out, FILE_NAME_SIZE, "%s/%s", mdir, name + 1);
  else
    snprintf(out, FILE_NAME_SIZE, "%s", name);
}

// Opens a database for reading; a directory counts as unreadable. Shows the
// message and counts the failure when it cannot.
FILE *load_open(char *expanded) {
  // "e": close-on-exec, so that no child (a pipe's shell, crypt) inherits it
  FILE *in = expand_home(expanded) ? fopen(expanded, "re") : nullptr;
  struct stat st;
  if (in && fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode)) {
    fclose(in);
    in = nullptr;
  }
  if (!in) {
    load_failures++;
    show_error("Can't read file \"%s\"", expanded);
  }
  return in;
}

// A read error after part of the file was executed: say so, keep what was read.
static void load_check_read(FILE *in, const char *name) {
  if (!ferror(in))
    return;
  load_failures++;
  show_error("Can't read file \"%s\": %s", name, strerror(errno ? errno : EIO));
}

void load_stream(FILE *in, const char *name) {
  int saved_autolabel = autolabel;
  autolabel = 0;
  load_lines(in, name);
  load_check_read(in, name);
  modified++;
  autolabel = saved_autolabel;
}

void erase_sheet_for_load() {
  flush_pull_buffer();
  erase_database();
}

// The plain (not encrypted) load; false when nothing was loaded.
static bool load_plain(const char *path, int replace) {
  if (replace && strcmp(path, cur_file) != 0 && check_modified(" first"))
    return false;
  char expanded[FILE_NAME_SIZE];
  snprintf(expanded, sizeof expanded, "%s", path);
  FILE *in = load_open(expanded);
  if (!in)
    return false;
  if (replace)
    erase_sheet_for_load();
  errno = 0;
  load_lines(in, expanded);
  load_check_read(in, expanded);
  fclose(in);
  modified++;
  if (replace) {
    snprintf(cur_file, sizeof cur_file, "%s", expanded);
    modified = 0;
  }
  return true;
}

void load_file(const char *name, int replace) {
  char path[FILE_NAME_SIZE];
  load_resolve_name(name, path);
  if (loading_depth >= MAX_LOAD_DEPTH) {
    load_failures++;
    show_error("Files nested too deeply, \"%s\" not read", path);
    return;
  }
  int saved_autolabel = autolabel;
  autolabel = 0;
  // .csv and .tsv files are rows of fields, not command lines, and never encrypted.
  if (int separator = csv_file_separator(path)) {
    bool loaded = csv_load_file(path, replace, separator);
    autolabel = saved_autolabel;
    if (loaded)
      recalc();
    return;
  }
  if (encrypt_files) {
    creadfile(path, replace);  // recalculates itself
    autolabel = saved_autolabel;
    return;
  }
  bool loaded = load_plain(path, replace);
  autolabel = saved_autolabel;
  if (loaded)
    recalc();
}

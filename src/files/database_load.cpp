// Loading and merging databases: resolving the name (current file, "*" in the
// macro directory, "~"), the unsaved-changes question before a replacing load, the
// files being loaded (none twice at once), and the bookkeeping around executing
// the file's lines (database_lines.cpp).
//
// A load the user starts (a typed or menu "get"/"merge", a file on the command
// line) is the outer load; "get" and "merge" lines of a file being loaded are
// inner loads. Only the outer load asks about unsaved work and names the current
// file; an inner "get" erases the sheet only when the outer load replaced it, so
// a merged file cannot throw away the user's unsaved work either.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "files/csv.h"
#include "files/files.h"
#include "formula/formula.h"
#include "frontend.h"
#include "sheet/range_names.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// Files that load files (macro files) may nest this deep.
enum { MAX_LOAD_DEPTH = 16 };

// The files being loaded, outer load first: one that is already among them is
// not loaded again (a file that merged itself three times would load 3^16 times).
struct LoadingFile {
  dev_t dev;
  ino_t ino;
};
static LoadingFile loading_files[MAX_LOAD_DEPTH];
static int loading_count;
// The outer load replaces the sheet: inner "get" lines may erase it again.
static int load_outer_replaces;

// The name to load: empty means cur_file, "*name" the macro directory's file.
static void load_resolve_name(const char *name, char *out) {
  if (!name || !name[0])
    snprintf(out, FILE_NAME_SIZE, "%s", cur_file);
  else if (name[0] == '*' && mdir)
    snprintf(out, FILE_NAME_SIZE, "%s/%s", mdir, name + 1);
  else
    snprintf(out, FILE_NAME_SIZE, "%s", name);
}

// Opens a regular file for reading, close-on-exec (no child, a pipe's shell or
// crypt, inherits it): the stream, or null with errno (EINVAL for anything but a
// regular file). The open does not wait: a FIFO nobody writes would block it
// forever, and a device ("/dev/urandom") never ends.
static FILE *load_open_regular(const char *path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  struct stat st;
  int err = fstat(fd, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? EINVAL : 0;
  if (!err && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    err = errno;
  FILE *in = err ? nullptr : fdopen(fd, "r");
  if (!in) {
    err = err ? err : errno;
    close(fd);
    errno = err;
  }
  return in;
}

// Opens a database for reading. Shows the message and counts the failure when it
// cannot; a directory, a FIFO or a device is named as such.
FILE *load_open(char *expanded) {
  errno = 0;
  FILE *in = expand_home(expanded) ? load_open_regular(expanded) : nullptr;
  if (!in) {
    load_failures++;
    if (errno == EINVAL)
      show_error("Can't read file \"%s\": not a regular file", expanded);
    else
      show_error("Can't read file \"%s\"", expanded);
  }
  return in;
}

// A read error after part of the file was executed: say so, keep what was read.
// False after an error.
static bool load_check_read(FILE *in, const char *name) {
  if (!ferror(in))
    return true;
  load_failures++;
  show_error("Can't read file \"%s\": %s", name, strerror(errno ? errno : EIO));
  return false;
}

// --- outer and inner loads ---

bool load_asks_first(const char *path, int replace) {
  return replace && loading_depth == 0 && strcmp(path, cur_file) != 0 && check_modified(" first");
}

bool load_enter(FILE *in, const char *name, int replace) {
  struct stat st;
  bool known = fstat(fileno(in), &st) == 0;
  for (int i = 0; known && i < loading_count && i < MAX_LOAD_DEPTH; i++) {
    if (loading_files[i].dev == st.st_dev && loading_files[i].ino == st.st_ino) {
      load_failures++;
      show_error("File \"%s\" is already being loaded, not read again", name);
      return false;
    }
  }
  if (loading_depth == 0)
    load_outer_replaces = replace;
  if (loading_count < MAX_LOAD_DEPTH)
    loading_files[loading_count] = known ? LoadingFile{st.st_dev, st.st_ino} : LoadingFile{0, 0};
  loading_count++;
  return true;
}

void load_leave() { loading_count--; }

void load_erase(int replace) {
  if (replace && load_outer_replaces)
    erase_sheet_for_load();
}

void load_done(const char *expanded, int replace, bool whole) {
  modified++;
  // The file that names the sheet (a replacing load, or the start-up file merged
  // into the empty sheet under its name) is the one a save must not replace
  // unasked once another program has changed it.
  if (loading_depth == 0 && whole && (replace || strcmp(cur_file, expanded) == 0))
    file_seen_note(expanded);
  if (replace && loading_depth == 0) {
    snprintf(cur_file, sizeof cur_file, "%s", expanded);
    // A load cut short leaves the sheet modified: quitting still asks before
    // the part that was read could be saved over the whole file.
    if (whole) {
      modified = 0;
      undo_mark_saved();
    }
  }
}

void load_stream(FILE *in, const char *name) {
  int saved_autolabel = autolabel;
  autolabel = 0;
  if (load_enter(in, name, 0)) {
    bool whole = load_lines(in, name);
    whole = load_check_read(in, name) && whole;
    load_leave();
    load_done(name, 0, whole);
  }
  autolabel = saved_autolabel;
}

void erase_sheet_for_load() {
  flush_pull_buffer();
  erase_database();
  extfun = 0;  // the next sheet asks for external functions anew
}

FILE *load_begin_plain(const char *path, int replace, char *expanded) {
  if (load_asks_first(path, replace))
    return nullptr;
  snprintf(expanded, FILE_NAME_SIZE, "%s", path);
  FILE *in = load_open(expanded);
  if (in && !load_enter(in, expanded, replace)) {
    fclose(in);
    return nullptr;
  }
  return in;
}

// The plain (not encrypted) load; false when nothing was loaded.
static bool load_plain(const char *path, int replace) {
  char expanded[FILE_NAME_SIZE];
  FILE *in = load_begin_plain(path, replace, expanded);
  if (!in)
    return false;
  load_erase(replace);
  errno = 0;
  bool whole = load_lines(in, expanded);
  whole = load_check_read(in, expanded) && whole;
  fclose(in);
  load_leave();
  load_done(expanded, replace, whole);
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

// Opening and closing the output of saves and exports. A plain file is written to a
// temporary file beside it and put in its place only when every write and the close
// succeeded, so a full disk never destroys the previous contents. Start at
// open_output and close_output; which file is written and whether it may be is
// output_target.cpp, the replacing file_replace.cpp, pipes output_pipe.cpp.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "files/files.h"
#include "frontend.h"

enum { OUTPUT_TEMP, OUTPUT_DIRECT, OUTPUT_STDOUT, OUTPUT_PIPE };
enum { MAX_OUTPUTS = 8 };

// One stream handed out by open_output and not yet closed.
struct OutputRecord {
  FILE *stream;                  // null: the slot is free
  int kind;                      // OUTPUT_*
  char shown[FILE_NAME_SIZE];    // the name as given, for messages
  char target[FILE_NAME_SIZE];   // the file a temporary file replaces
  char temp[TEMP_NAME_SIZE];
};
static OutputRecord outputs[MAX_OUTPUTS];

static OutputRecord *output_free_slot() {
  for (OutputRecord &r : outputs)
    if (!r.stream)
      return &r;
  return nullptr;
}

static OutputRecord *output_record_of(FILE *stream) {
  for (OutputRecord &r : outputs)
    if (stream && r.stream == stream)
      return &r;
  return nullptr;
}

// Gives the temporary file the permission bits and owner of the file it replaces.
static void output_copy_attributes(int fd, const struct stat *st) {
  if (fchown(fd, st->st_uid, st->st_gid) != 0) {
    // Not the owner: the file simply becomes ours, as any rewrite by us would.
  }
  fchmod(fd, st->st_mode & 07777);
}

// --- opening ---

// Existing special files (terminals, /dev/null, FIFOs) are written in place, never
// created here.
static FILE *output_open_direct(OutputRecord *r, const char *path) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);  // children never inherit it
  FILE *out = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!out && fd >= 0)
    close(fd);
  if (out)
    r->kind = OUTPUT_DIRECT;
  return out;
}

static FILE *output_open_temp(OutputRecord *r, const struct stat *st, bool exists) {
  file_temp_sweep(r->target);
  if (!make_backup(r->target) &&
      ask_yes_no("Could not create backup copy, Save anyhow?: (y,n)") != 1) {
    errno = 0;
    return nullptr;
  }
  int fd = replace_file_begin(r->target, exists ? int(st->st_mode & 07777) : 0666, r->temp,
                              sizeof r->temp);
  if (fd < 0)
    return nullptr;
  if (exists)
    output_copy_attributes(fd, st);
  FILE *out = fdopen(fd, "w");
  if (!out) {
    close(fd);
    file_temp_remove(r->temp);
    return nullptr;
  }
  r->kind = OUTPUT_TEMP;
  return out;
}

// A refusal to replace what exists: the reason is kept for the caller's message.
static FILE *output_refuse(int reason) {
  output_refusal = reason;
  errno = reason;
  return nullptr;
}

static FILE *output_open_file(OutputRecord *r, const char *name) {
  char expanded[FILE_NAME_SIZE];
  snprintf(expanded, sizeof expanded, "%s", name);
  if (!expand_home(expanded) || !expanded[0]) {
    errno = 0;  // no file to name a reason for: the name (or the message in it) says it
    return nullptr;
  }
  int err = output_resolve(expanded, r->target);
  if (err)
    return output_refuse(err);
  struct stat st;
  bool exists = lstat(r->target, &st) == 0;
  if (exists && (err = output_may_replace(r->target, &st)) != 0)
    return output_refuse(err);
  if (exists && (err = file_seen_check(r->target, &st, r->shown)) != 0)
    return output_refuse(err);
  // Magic links (/dev/stdout to a pipe) name nothing a lookup finds: the kernel's
  // own open follows them.
  struct stat given;
  if (!exists && stat(expanded, &given) == 0 && !S_ISREG(given.st_mode))
    return output_open_direct(r, expanded);
  if (exists && !S_ISREG(st.st_mode))
    return output_open_direct(r, r->target);
  return output_open_temp(r, &st, exists);
}

FILE *open_output(const char *name, pid_t *child) {
  *child = 0;
  while (*name == ' ' || *name == '\t')
    name++;
  OutputRecord *r = output_free_slot();
  if (!r) {
    errno = EMFILE;
    output_failures++;
    return nullptr;
  }
  snprintf(r->shown, sizeof r->shown, "%s", name);
  output_refusal = 0;
  FILE *out;
  if (name[0] == '|') {
    out = output_pipe_open(name + 1, child);
    r->kind = OUTPUT_PIPE;
  } else if (output_dash_is_stdout && strcmp(name, "-") == 0) {
    out = stdout;
    r->kind = OUTPUT_STDOUT;
  } else {
    r->kind = OUTPUT_TEMP;
    out = output_open_file(r, name);
  }
  r->stream = out;
  if (!out) {
    output_failures++;
    output_open_error = r->kind == OUTPUT_PIPE ? 0 : errno;  // a pipe said its own
  }
  return out;
}

// --- closing ---

// Flushes and closes a stream; 0, or the errno of the first failure.
static int output_flush_close(FILE *out, bool sync) {
  int err = 0;
  if (ferror(out)) {
    err = errno ? errno : EIO;  // a failed write left its reason; nothing since has reset it
  } else {
    errno = 0;
    if (fflush(out) != 0)
      err = errno ? errno : EIO;
  }
  if (!err && sync && fsync(fileno(out)) != 0 && errno != EINVAL)
    err = errno;
  if (fclose(out) != 0 && !err)
    err = errno ? errno : EIO;
  return err;
}

static int output_failed(const char *shown, int err) {
  output_failures++;
  show_error("Can't write file \"%s\": %s", shown, strerror(err));
  return -1;
}

static int output_close_pipe(FILE *out, pid_t child) {
  fflush(out);  // with SIGPIPE ignored a command that stopped reading costs nothing
  finish_child(out, child);
  sigpipe_restore();
  return 0;
}

static int output_close_stdout(OutputRecord *r) {
  errno = 0;
  if (fflush(stdout) != 0 || ferror(stdout))
    return output_failed(r->shown, errno ? errno : EIO);
  return 0;
}

static int output_close_temp(OutputRecord *r) {
  int err = output_flush_close(r->stream, true);
  if (err) {
    file_temp_remove(r->temp);
    return output_failed(r->shown, err);
  }
  if (replace_file_commit(r->temp, r->target) != 0)
    return output_failed(r->shown, errno);
  return 0;
}

void output_report_open_failure(const char *name) {
  if (output_refusal == OUTPUT_CHANGED_ON_DISK)
    show_error("File \"%s\" not written: it changed on disk since it was read", name);
  else if (output_refusal || output_open_error)
    show_error("Can't create file \"%s\": %s", name, strerror(output_refusal ? output_refusal : output_open_error));
  else
    show_error("Can't create file \"%s\"", name);
}

int close_output(FILE *out, pid_t child) {
  OutputRecord *r = output_record_of(out);
  if (!r) {
    int err = output_flush_close(out, false);
    return err ? output_failed("?", err) : 0;
  }
  int result;
  switch (r->kind) {
  case OUTPUT_PIPE:
    result = output_close_pipe(out, child);
    break;
  case OUTPUT_STDOUT:
    result = output_close_stdout(r);
    break;
  case OUTPUT_DIRECT: {
    int err = output_flush_close(out, false);
    result = err ? output_failed(r->shown, err) : 0;
    break;
  }
  default:
    result = output_close_temp(r);
    break;
  }
  r->stream = nullptr;
  return result;
}

// The emergency file: the whole sheet written, without a single question, into a
// file of its own when the program is about to die. The name is ZARN.SAVE, or
// ZARN.SAVE.1, .2 ... when that is taken (another program's rescue is never
// overwritten; past ZARN.SAVE.999 a random suffix), created exclusively and never through a symbolic link, readable by
// the owner only. With encryption on it is encrypted with the session's key; when
// no key was typed it is written in plain text, and the report says so.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include "files/emergency.h"
#include "files/encrypted.h"
#include "files/files.h"
#include "frontend.h"
#include "sheet/sheet.h"

static const char *const emergency_base = "ZARN.SAVE";
// Seconds crypt may take to encrypt the emergency file before it is written plain.
enum { EMERGENCY_CRYPT_SECONDS = 5 };
volatile int emergency_after_abort;

// Appends "path: reason" to the failures of the result.
static void emergency_note_failure(EmergencySave *result, const char *path, const char *reason) {
  size_t used = strlen(result->failures);
  snprintf(result->failures + used, sizeof result->failures - used, "%s%s: %s", used ? "; " : "",
           path, reason);
}

// The base path of the file in folder ("~" is the home folder); false when it
// cannot be formed (the reason then in result).
static bool emergency_base_path(const char *folder, char *path, EmergencySave *result) {
  snprintf(path, FILE_NAME_SIZE, "%s/%s", folder, emergency_base);
  if (folder[0] == '~' && !expand_home(path)) {
    emergency_note_failure(result, folder, path);  // expand_home left its message there
    return false;
  }
  return true;
}

// Creates the first free name of base, base.1, ... exclusively; the descriptor
// (path then holds the name), or -1 with errno. When every numbered name is taken
// (in /tmp someone may have made them all) a random suffix is used.
static int emergency_create(const char *base, char *path) {
  for (int serial = 0; serial <= EMERGENCY_MAX_SERIAL; serial++) {
    if (serial == 0)
      snprintf(path, FILE_NAME_SIZE, "%s", base);
    else if (snprintf(path, FILE_NAME_SIZE, "%s.%d", base, serial) >= FILE_NAME_SIZE) {
      errno = ENAMETOOLONG;
      return -1;
    }
    int fd = file_create_new(path, 0600);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  if (snprintf(path, FILE_NAME_SIZE, "%s.XXXXXX", base) >= FILE_NAME_SIZE) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return mkostemp(path, O_CLOEXEC);  // O_EXCL, mode 0600
}

// --- the stream set aside ---

enum { EMERGENCY_BUFFER_SIZE = 1 << 16 };
static FILE *prepared_stream;  // writes to /dev/null until an emergency file takes its descriptor
static int prepared_null = -1;  // /dev/null, to give the descriptor back to

void emergency_stream_prepare() {
  static char buffer[EMERGENCY_BUFFER_SIZE];
  if (prepared_stream)
    return;
  prepared_null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int fd = prepared_null >= 0 ? fcntl(prepared_null, F_DUPFD_CLOEXEC, 3) : -1;
  prepared_stream = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!prepared_stream) {
    if (fd >= 0)
      close(fd);
    return;
  }
  setvbuf(prepared_stream, buffer, _IOFBF, sizeof buffer);
}

// Writes the database through the stream set aside, its descriptor made fd's for
// the while, and closes fd: 0, or an errno; -1 when no stream was set aside.
static int emergency_write_prepared(int fd) {
  if (!prepared_stream || dup3(fd, fileno(prepared_stream), O_CLOEXEC) < 0)
    return -1;
  close(fd);
  clearerr(prepared_stream);
  write_database(prepared_stream, 0, 0, table.last_row, table.last_col);
  errno = 0;
  int err = fflush(prepared_stream) != 0 || ferror(prepared_stream) ? (errno ? errno : EIO) : 0;
  if (!err && fsync(fileno(prepared_stream)) != 0)
    err = errno;
  // The file is closed by giving the descriptor back to /dev/null.
  if (prepared_null < 0 || dup3(prepared_null, fileno(prepared_stream), O_CLOEXEC) < 0)
    prepared_stream = nullptr;  // not used again
  return err;
}

// Writes the database in plain text to fd and closes it: 0, or an errno.
static int emergency_write_plain(int fd) {
  int prepared = emergency_write_prepared(fd);
  if (prepared >= 0)
    return prepared;
  FILE *out = fdopen(fd, "w");
  if (!out) {
    int err = errno;
    close(fd);
    return err;
  }
  write_database(out, 0, 0, table.last_row, table.last_col);
  errno = 0;
  int err = fflush(out) != 0 || ferror(out) ? (errno ? errno : EIO) : 0;
  if (!err && fsync(fileno(out)) != 0)
    err = errno;
  if (fclose(out) != 0 && !err)
    err = errno ? errno : EIO;
  return err;
}

// Writes through crypt with the session's key; when crypt fails the file is
// emptied and written in plain text instead (result->how tells). 0 or an errno.
static int emergency_write_encrypted(int fd, EmergencySave *result) {
  int rect[4] = {0, 0, table.last_row, table.last_col};
  int status = 0;
  crypt_deadline_seconds = EMERGENCY_CRYPT_SECONDS;
  int err = crypt_write_through(result->path, fd, session_key(), rect, &status);
  crypt_deadline_seconds = 0;
  if (err == 0 && fsync(fd) != 0)
    err = errno;
  if (err == 0)
    return close(fd) == 0 ? 0 : errno;
  snprintf(result->crypt_failure, sizeof result->crypt_failure, "%s",
           err == -1 ? crypt_failure_reason(status) : err > 0 ? strerror(err) : "no pipe");
  result->how = EMERGENCY_CRYPT_FAILED;
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
    int why = errno;
    close(fd);
    return why;
  }
  return emergency_write_plain(fd);
}

// One folder: true when the sheet is now in a file there.
static bool emergency_try_folder(const char *folder, EmergencySave *result) {
  char base[FILE_NAME_SIZE];
  if (!emergency_base_path(folder, base, result))
    return false;
  int fd = emergency_create(base, result->path);
  if (fd < 0) {
    emergency_note_failure(result, base, strerror(errno));
    return false;
  }
  result->how = !encrypt_files ? EMERGENCY_PLAIN : session_key() ? EMERGENCY_ENCRYPTED
                                                                 : EMERGENCY_NO_KEY;
  int err = result->how == EMERGENCY_ENCRYPTED ? emergency_write_encrypted(fd, result)
                                               : emergency_write_plain(fd);
  if (err == 0)
    return true;
  unlink(result->path);
  emergency_note_failure(result, result->path, strerror(err));
  return false;
}

void emergency_file_write(const char *const folders[], int n, EmergencySave *result) {
  *result = EmergencySave{};
  for (int i = 0; i < n; i++) {
    if (emergency_try_folder(folders[i], result)) {
      result->written = 1;
      return;
    }
  }
  result->path[0] = '\0';
}

void emergency_file_report(const EmergencySave *result, char *text, size_t size) {
  const char *name = program_name ? program_name : "plexa";
  if (!result->written) {
    snprintf(text, size, "%s: Couldn't save current spreadsheet, Sorry (%s)", name,
             result->failures[0] ? result->failures : "no place to try");
    return;
  }
  int n = snprintf(text, size, "%s: the sheet was saved in \"%s\"", name, result->path);
  if (n < 0 || size_t(n) >= size)
    return;
  switch (result->how) {
  case EMERGENCY_ENCRYPTED:
    n += snprintf(text + n, size - n, " (encrypted with the key typed last)");
    break;
  case EMERGENCY_NO_KEY:
    n += snprintf(text + n, size - n, ", not encrypted (no key had been typed); only you can read it");
    break;
  case EMERGENCY_CRYPT_FAILED:
    n += snprintf(text + n, size - n, ", not encrypted (crypt: %s); only you can read it",
                  result->crypt_failure);
    break;
  default:
    break;
  }
  if (result->failures[0] && n >= 0 && size_t(n) < size)
    n += snprintf(text + n, size - n, " after %s", result->failures);
  if (emergency_after_abort && n >= 0 && size_t(n) < size)
    snprintf(text + n, size - n, "; the program was aborted and its memory may have been damaged: "
                                 "check the file against your last save");
}

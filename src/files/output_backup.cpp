// The backup copy "#name~" made beside a file before it is overwritten.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "files/files.h"

enum { BACKUP_CHUNK = 5120 };

// Builds "dir/#base~" from path; false when it does not fit.
static bool backup_name(const char *path, char *out, size_t size) {
  const char *slash = strrchr(path, '/');
  int dir_len = slash ? int(slash - path + 1) : 0;
  const char *base = path + dir_len;
  return snprintf(out, size, "%.*s#%s~", dir_len, path, base) < int(size);
}

// Writes all n bytes, going on after interrupted or partial writes.
static bool backup_write_all(int fd, const char *data, ssize_t n) {
  while (n > 0) {
    ssize_t done = write(fd, data, size_t(n));
    if (done < 0 && errno == EINTR)
      continue;
    if (done <= 0)
      return false;
    data += done;
    n -= done;
  }
  return true;
}

// Copies everything from in to out; false on a read or write failure.
static bool backup_copy(int in, int out) {
  char chunk[BACKUP_CHUNK];
  for (;;) {
    ssize_t got = read(in, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    if (!backup_write_all(out, chunk, got))
      return false;
  }
}

int make_backup(const char *path) {
  struct stat st;
  if (stat(path, &st) != 0)
    return errno == ENOENT ? 1 : 0;
  char backup[FILE_NAME_SIZE + 2];
  if (!backup_name(path, backup, sizeof backup))
    return 0;
  int in = open(path, O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return 0;
  mode_t mode = st.st_mode & 07777;
  int out = open(backup, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (out < 0) {
    close(in);
    return 0;
  }
  // An older backup keeps its own bits through O_TRUNC; give it the file's.
  bool ok = fchmod(out, mode) == 0 && backup_copy(in, out);
  close(in);
  if (close(out) != 0)
    ok = false;
  return ok ? 1 : 0;
}

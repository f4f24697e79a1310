// The backup copy "#name~" made beside a file before it is overwritten. The copy is
// written to a temporary file that replaces the old backup only when it is whole,
// so a full disk leaves the earlier backup as it was.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "files/files.h"

enum { BACKUP_CHUNK = 5120 };

bool backup_name_of(const char *path, char *out, size_t size) {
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

// Copies the open file in into a new temporary file beside backup with the given
// bits and renames it over the backup; false on any failure, the old backup kept.
static bool backup_replace(int in, const char *backup, mode_t mode) {
  char temp[TEMP_NAME_SIZE];
  int out = replace_file_begin(backup, int(mode), temp, sizeof temp);
  if (out < 0)
    return false;
  // The umask may have taken bits away: the backup gets exactly the file's.
  bool ok = fchmod(out, mode) == 0 && backup_copy(in, out) && fsync(out) == 0;
  if (close(out) != 0)
    ok = false;
  // Always a rename, never a copy into an existing backup: that may be a link to
  // a file someone else owns.
  if (!ok || rename(temp, backup) != 0) {
    file_temp_remove(temp);
    return false;
  }
  file_temp_forget(temp);
  return true;
}

int make_backup(const char *path) {
  struct stat st;
  if (stat(path, &st) != 0)
    return errno == ENOENT ? 1 : 0;
  char backup[FILE_NAME_SIZE + 2];
  if (!backup_name_of(path, backup, sizeof backup))
    return 0;
  int in = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0)
    return 0;
  bool ok = backup_replace(in, backup, st.st_mode & 07777);
  close(in);
  return ok ? 1 : 0;
}

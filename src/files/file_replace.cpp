// Replacing a file's contents without ever losing them: the new text is written to a
// temporary file beside the target first, and only when that succeeded does it take
// the target's place, by a rename, or for a file with other hard links by a copy
// into the file itself, so that every link sees the new contents. The copy is the
// one step a kill can cut: the backup was written and synced before it, and the
// file's first byte is a NUL until the copy is whole, so a load of a file left cut
// refuses it and names the backup.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "files/files.h"

enum { IN_PLACE_CHUNK = 1 << 16 };

int replace_file_begin(const char *target, int mode, char *temp, size_t size) {
  int fd = file_create_temp(target, temp, size);
  if (fd < 0)
    return -1;
  mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, mode_t(mode) & ~mask & 07777) != 0) {
    int saved = errno;
    close(fd);
    file_temp_remove(temp);
    errno = saved;
    return -1;
  }
  return fd;
}

// Writes all n bytes at offset, going on after interrupted or partial writes.
static int in_place_write(int fd, const char *data, size_t n, off_t offset) {
  while (n > 0) {
    ssize_t done = pwrite(fd, data, n, offset);
    if (done < 0 && errno == EINTR)
      continue;
    if (done <= 0)
      return done < 0 ? errno : EIO;
    data += done;
    n -= size_t(done);
    offset += done;
  }
  return 0;
}

// Copies in to out from offset on.
static int in_place_copy(int in, int out, off_t offset) {
  static char chunk[IN_PLACE_CHUNK];
  if (lseek(in, offset, SEEK_SET) != offset)
    return errno;
  for (;;) {
    ssize_t got = read(in, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return errno;
    if (got == 0)
      return 0;
    int err = in_place_write(out, chunk, size_t(got), offset);
    if (err)
      return err;
    offset += got;
  }
}

// The first byte of in, written at the start of out: the last step of the copy.
static int in_place_first_byte(int in, int out) {
  char first;
  ssize_t got = pread(in, &first, 1, 0);
  if (got != 1)
    return got < 0 ? errno : EIO;
  return in_place_write(out, &first, 1, 0);
}

// The copy proper, in the order that leaves a cut copy recognisable: a NUL over the
// first byte (synced), everything after it, the length, and the first byte last.
static int in_place_fill(int in, int out, off_t size) {
  if (size == 0)
    return ftruncate(out, 0) == 0 ? 0 : errno;
  int err = in_place_write(out, "", 1, 0);
  if (!err && fdatasync(out) != 0 && errno != EINVAL)
    err = errno;
  if (!err)
    err = in_place_copy(in, out, 1);
  if (!err && ftruncate(out, size) != 0)
    err = errno;
  return err ? err : in_place_first_byte(in, out);
}

// Copies temp over the contents of target, which must still be the file st
// describes. The room is reserved first, so that a full disk or the file size limit
// stops the copy before the target has changed. 0, or an errno.
static int replace_in_place(const char *temp, const char *target, const struct stat *st) {
  int in = open(temp, O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return errno;
  int out = open(target, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat now, source;
  int err = out < 0 ? errno : 0;
  if (!err && (fstat(out, &now) != 0 || fstat(in, &source) != 0))
    err = errno;
  if (!err && (now.st_dev != st->st_dev || now.st_ino != st->st_ino))
    err = EAGAIN;  // the name was given to another file meanwhile
  if (!err && source.st_size > 0)
    err = posix_fallocate(out, 0, source.st_size);
  if (!err)
    err = in_place_fill(in, out, source.st_size);
  if (!err && fsync(out) != 0 && errno != EINVAL)
    err = errno;
  if (out >= 0 && close(out) != 0 && !err)
    err = errno;
  close(in);
  return err;
}

int replace_file_commit(const char *temp, const char *target) {
  struct stat st;
  bool in_place = lstat(target, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
  int err = in_place ? replace_in_place(temp, target, &st)
                     : (rename(temp, target) == 0 ? 0 : errno);
  if (err != 0 || in_place)
    unlink(temp);
  file_temp_forget(temp);
  if (err == 0)
    return 0;
  errno = err;
  return -1;
}

// Creating files where other users may write too (/tmp and the like): a new file is
// created only when nothing of that name exists, never through a symbolic link, and
// a temporary file gets a random name nobody can guess or take first. Temporary
// files still pending are removed when the program ends, whichever way it ends.
// Start at file_create_new and file_create_temp.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include "files/files.h"

enum {
  TEMP_TAG_LENGTH = 12,   // random letters and digits: 62^12, about 2^71 names
  TEMP_BASE_KEEP = 160,   // characters of the target's own name kept in the temporary's
  TEMP_ATTEMPTS = 16,
  MAX_PENDING_TEMPS = 8,  // saves in progress at once (an emergency save inside a save)
};

// --- creating ---

int file_create_new(const char *path, int mode) {
  return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
}

// Letters and digits from the kernel's random source; false when it gave nothing.
static bool temp_random_tag(char *tag) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[TEMP_TAG_LENGTH];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    got += size_t(n);
  }
  for (int i = 0; i < TEMP_TAG_LENGTH; i++)
    tag[i] = letters[bytes[i] % (sizeof letters - 1)];
  tag[TEMP_TAG_LENGTH] = '\0';
  return true;
}

// --- temporary files still pending ---

// Names of temporary files created and not yet renamed or removed. Plain arrays, so
// that a fatal signal's handler may remove them (unlink is async-signal-safe).
static char pending_temps[MAX_PENDING_TEMPS][TEMP_NAME_SIZE];
static pid_t pending_owner;  // the process that created them: a forked child that
                             // exits must not remove its parent's files

static void temp_remember(const char *temp) {
  static bool registered;
  if (!registered) {
    atexit(file_temp_discard_all);
    registered = true;
  }
  pending_owner = getpid();
  for (char *slot : pending_temps) {
    if (!slot[0] && strlen(temp) < sizeof pending_temps[0]) {
      strcpy(slot, temp);
      return;
    }
  }
}

void file_temp_forget(const char *temp) {
  for (char *slot : pending_temps)
    if (slot[0] && strcmp(slot, temp) == 0)
      slot[0] = '\0';
}

void file_temp_remove(const char *temp) {
  int saved = errno;
  unlink(temp);
  file_temp_forget(temp);
  errno = saved;
}

void file_temp_discard_all() {
  if (getpid() != pending_owner)
    return;
  for (char *slot : pending_temps) {
    if (slot[0])
      unlink(slot);
    slot[0] = '\0';
  }
}

int file_create_temp(const char *beside, char *temp, size_t size) {
  const char *slash = strrchr(beside, '/');
  int dir_len = slash ? int(slash - beside + 1) : 0;
  for (int attempt = 0; attempt < TEMP_ATTEMPTS; attempt++) {
    char tag[TEMP_TAG_LENGTH + 1];
    if (!temp_random_tag(tag)) {
      errno = EAGAIN;
      return -1;
    }
    if (snprintf(temp, size, "%.*s.%.*s.%s.tmp", dir_len, beside, int(TEMP_BASE_KEEP),
                 beside + dir_len, tag) >= int(size)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    int fd = file_create_new(temp, 0600);
    if (fd >= 0)
      temp_remember(temp);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

// --- shared directories ---

bool dir_is_shared(const struct stat *dir) {
  return S_ISDIR(dir->st_mode) && (dir->st_mode & S_ISVTX) && (dir->st_mode & S_IWOTH);
}

int dir_of_path(const char *path, struct stat *dir) {
  const char *slash = strrchr(path, '/');
  if (!slash)
    return stat(".", dir);
  if (slash == path)
    return stat("/", dir);
  char name[FILE_NAME_SIZE];
  if (size_t(slash - path) >= sizeof name) {
    errno = ENAMETOOLONG;
    return -1;
  }
  memcpy(name, path, size_t(slash - path));
  name[slash - path] = '\0';
  return stat(name, dir);
}

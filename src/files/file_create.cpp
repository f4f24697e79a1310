// Creating files where other users may write too (/tmp and the like): a new file is
// created only when nothing of that name exists, never through a symbolic link, and
// a temporary file gets a random name nobody can guess or take first. Temporary
// files still pending are removed when the program ends, whichever way it ends but
// SIGKILL; each is locked while it is pending, so the next save of the same target
// tells the temporaries of a killed save (unlocked) from those of a live one and
// removes them. Start at file_create_new, file_create_temp and file_temp_sweep.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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
// A descriptor of each, holding its lock until it is renamed or removed (-1: none).
static int pending_locks[MAX_PENDING_TEMPS] = {-1, -1, -1, -1, -1, -1, -1, -1};
static_assert(sizeof pending_locks / sizeof *pending_locks == MAX_PENDING_TEMPS);
static pid_t pending_owner;  // the process that created them: a forked child that
                             // exits must not remove its parent's files

// fd is the new temporary's descriptor: a duplicate of it keeps the lock.
static void temp_remember(const char *temp, int fd) {
  static bool registered;
  if (!registered) {
    atexit(file_temp_discard_all);
    registered = true;
  }
  pending_owner = getpid();
  for (int i = 0; i < MAX_PENDING_TEMPS; i++) {
    if (!pending_temps[i][0] && strlen(temp) < sizeof pending_temps[0]) {
      strcpy(pending_temps[i], temp);
      int lock = fcntl(fd, F_DUPFD_CLOEXEC, 3);
      if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) != 0) {
        close(lock);
        lock = -1;
      }
      pending_locks[i] = lock;
      return;
    }
  }
}

void file_temp_forget(const char *temp) {
  for (int i = 0; i < MAX_PENDING_TEMPS; i++) {
    if (pending_temps[i][0] && strcmp(pending_temps[i], temp) == 0) {
      pending_temps[i][0] = '\0';
      if (pending_locks[i] >= 0)
        close(pending_locks[i]);
      pending_locks[i] = -1;
    }
  }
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
      temp_remember(temp, fd);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

// --- the temporaries of saves that were killed ---

// Whether name (in a folder) is a temporary that file_create_temp made for a file
// whose last component is base: ".BASE.TAG.tmp", BASE cut as there.
static bool temp_name_is_of(const char *name, const char *base) {
  size_t keep = strnlen(base, TEMP_BASE_KEEP), n = strlen(name);
  if (n != 1 + keep + 1 + TEMP_TAG_LENGTH + 4 || name[0] != '.' || strncmp(name + 1, base, keep) != 0)
    return false;
  const char *tag = name + 1 + keep;
  if (tag[0] != '.' || strcmp(name + n - 4, ".tmp") != 0)
    return false;
  for (int i = 1; i <= TEMP_TAG_LENGTH; i++)
    if (!isalnum(static_cast<unsigned char>(tag[i])))
      return false;
  return true;
}

// Removes the temporary at path when it is the user's own regular file and no
// process holds its lock (the save that wrote it is dead); 1 when removed.
static int temp_remove_if_dead(const char *path) {
  struct stat named, opened;
  if (lstat(path, &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != geteuid())
    return 0;
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return 0;
  int removed = 0;
  if (fstat(fd, &opened) == 0 && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev &&
      flock(fd, LOCK_EX | LOCK_NB) == 0)
    removed = unlink(path) == 0;
  close(fd);
  return removed;
}

int file_temp_sweep(const char *target) {
  const char *slash = strrchr(target, '/');
  int dir_len = slash ? int(slash - target) : 0;
  char dir_name[FILE_NAME_SIZE], backup_base[FILE_NAME_SIZE];
  if (!slash)
    snprintf(dir_name, sizeof dir_name, ".");
  else if (slash == target)
    snprintf(dir_name, sizeof dir_name, "/");
  else
    snprintf(dir_name, sizeof dir_name, "%.*s", dir_len, target);
  const char *base = slash ? slash + 1 : target;
  snprintf(backup_base, sizeof backup_base, "#%s~", base);
  DIR *dir = opendir(dir_name);
  if (!dir)
    return 0;
  int removed = 0;
  while (const struct dirent *entry = readdir(dir)) {
    if (!temp_name_is_of(entry->d_name, base) && !temp_name_is_of(entry->d_name, backup_base))
      continue;
    char path[int(TEMP_NAME_SIZE) + int(FILE_NAME_SIZE)];
    snprintf(path, sizeof path, "%s/%s", dir_name, entry->d_name);
    removed += temp_remove_if_dead(path);
  }
  closedir(dir);
  return removed;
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

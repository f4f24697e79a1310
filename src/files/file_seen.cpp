// The file the sheet was last read from or written to, as it was then (device,
// inode, size, modification time): a save that would replace it after another
// program or window has changed it asks first. Start at file_seen_note.
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include "files/files.h"
#include "frontend.h"

int overwrite_changed_files;

struct FileSeen {
  int known;
  char path[FILE_NAME_SIZE];  // the file itself, links followed (output_resolve)
  dev_t dev;
  ino_t ino;
  off_t size;
  struct timespec mtime;
};
static FileSeen seen;

void file_seen_note(const char *path) {
  struct stat st;
  seen.known = output_resolve(path, seen.path) == 0 && stat(seen.path, &st) == 0 && S_ISREG(st.st_mode);
  if (!seen.known)
    return;
  seen.dev = st.st_dev;
  seen.ino = st.st_ino;
  seen.size = st.st_size;
  seen.mtime = st.st_mtim;
}

void file_seen_forget() { seen.known = 0; }

bool file_seen_changed(const char *target, const struct stat *st) {
  if (!seen.known || overwrite_changed_files || strcmp(target, seen.path) != 0)
    return false;
  return st->st_dev != seen.dev || st->st_ino != seen.ino || st->st_size != seen.size ||
         st->st_mtim.tv_sec != seen.mtime.tv_sec || st->st_mtim.tv_nsec != seen.mtime.tv_nsec;
}

int file_seen_check(const char *target, const struct stat *st, const char *shown) {
  if (!file_seen_changed(target, st))
    return 0;
  char question[FILE_NAME_SIZE + 80];
  snprintf(question, sizeof question, "File \"%s\" changed on disk since it was read, overwrite?", shown);
  return ask_yes_no(question) == 1 ? 0 : OUTPUT_CHANGED_ON_DISK;
}

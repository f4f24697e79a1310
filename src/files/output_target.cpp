// Which file a save really writes, and whether it may: symbolic links are followed
// one component at a time (a dangling one names the file to create, as an editor
// does), except a link another user left in a shared directory such as /tmp; and
// an existing file is replaced only when the user could write it, and in a shared
// directory only when it is the user's own. Start at output_resolve.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "files/files.h"

enum { MAX_LINK_HOPS = 40 };

// The resolved part of a path: real directories only, so ".." may drop the last.
struct ResolvedPath {
  char text[PATH_MAX];  // "" is the start: the root when absolute, else "."
  bool absolute;
};

static const char *resolved_dir(const ResolvedPath *p) {
  return p->text[0] ? p->text : p->absolute ? "/" : ".";
}

// Appends one component; false when the result would not fit.
static bool resolved_join(const ResolvedPath *p, const char *name, size_t n, char *out) {
  const char *sep = p->text[0] || p->absolute ? "/" : "";
  return snprintf(out, PATH_MAX, "%s%s%.*s", p->text, sep, int(n), name) < PATH_MAX;
}

static void resolved_parent(ResolvedPath *p) {
  char *last = strrchr(p->text, '/');
  const char *name = last ? last + 1 : p->text;
  if (!p->text[0] && p->absolute)
    return;  // the root is its own parent
  if (!p->text[0] || strcmp(name, "..") == 0) {
    size_t n = strlen(p->text);
    if (n + 4 < sizeof p->text)
      strcpy(p->text + n, n ? "/.." : "..");
    return;
  }
  if (last)
    *last = '\0';
  else
    p->text[0] = '\0';
}

// Whether the link st (in the directory dir) may be followed: not when it lies in a
// shared directory and belongs to someone other than the user or that directory's
// owner (the rule of the kernel's protected_symlinks, applied always).
static bool link_may_follow(const char *dir, const struct stat *st) {
  struct stat d;
  if (stat(dir, &d) != 0)
    return false;
  return !dir_is_shared(&d) || st->st_uid == geteuid() || st->st_uid == d.st_uid;
}

// Replaces rest by the link's text followed by what was left after it.
static int resolved_follow(ResolvedPath *p, const char *link, const char *after, char *rest) {
  char text[PATH_MAX];
  ssize_t n = readlink(link, text, sizeof text - 1);
  if (n < 0)
    return errno;
  text[n] = '\0';
  char joined[PATH_MAX];
  if (snprintf(joined, sizeof joined, "%s%s%s", text, *after ? "/" : "", after) >= PATH_MAX)
    return ENAMETOOLONG;
  if (text[0] == '/') {
    p->text[0] = '\0';
    p->absolute = true;
  }
  strcpy(rest, joined);
  return 0;
}

// Copies the result out; the rest of an unresolved path is kept as it was.
static int resolved_finish(const char *done, const char *after, char *out) {
  if (snprintf(out, FILE_NAME_SIZE, "%s%s%s", done, *after ? "/" : "", after) >= FILE_NAME_SIZE)
    return ENAMETOOLONG;
  return 0;
}

int output_resolve(const char *path, char *out) {
  ResolvedPath p = {"", path[0] == '/'};
  char rest[PATH_MAX];
  if (snprintf(rest, sizeof rest, "%s", path) >= PATH_MAX)
    return ENAMETOOLONG;
  int hops = 0;
  const char *cursor = rest;
  for (;;) {
    while (*cursor == '/')
      cursor++;
    if (!*cursor)
      return resolved_finish(resolved_dir(&p), "", out);
    size_t n = strcspn(cursor, "/");
    const char *after = cursor + n;
    while (*after == '/')
      after++;
    if ((n == 1 && cursor[0] == '.') || (n == 2 && strncmp(cursor, "..", 2) == 0)) {
      if (n == 2)
        resolved_parent(&p);
      cursor = after;
      continue;
    }
    char candidate[PATH_MAX];
    if (!resolved_join(&p, cursor, n, candidate))
      return ENAMETOOLONG;
    struct stat st;
    if (lstat(candidate, &st) != 0)
      return resolved_finish(candidate, after, out);  // opening it will tell why
    if (!S_ISLNK(st.st_mode)) {
      strcpy(p.text, candidate);
      cursor = after;
      continue;
    }
    if (++hops > MAX_LINK_HOPS)
      return ELOOP;
    if (!link_may_follow(resolved_dir(&p), &st))
      return EACCES;
    char left[PATH_MAX];
    strcpy(left, after);
    int err = resolved_follow(&p, candidate, left, rest);
    if (err)
      return err;
    cursor = rest;
  }
}

int output_may_replace(const char *target, const struct stat *st) {
  struct stat dir;
  if (dir_of_path(target, &dir) == 0 && dir_is_shared(&dir) && st->st_uid != geteuid())
    return EPERM;
  if (faccessat(AT_FDCWD, target, W_OK, AT_EACCESS) != 0)
    return errno;
  return 0;
}

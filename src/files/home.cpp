// File-name helpers: "~" and "~user" expansion in place, and the export name
// derived from a database name by changing its extension.
#include <cstring>
#include <pwd.h>
#include <cstdio>
#include <cstdlib>
#include "files/files.h"
#include "sheet/sheet.h"

// HOME, read once; "/" when it is unset.
static const char *home_directory() {
  if (!home_dir) {
    const char *home = getenv("HOME");
    home_dir = zarnxstrdup(home ? home : "/");
  }
  return home_dir;
}

void forget_home_dir() {
  if (home_dir)
    zarnxfree(const_cast<char *>(home_dir));
  home_dir = nullptr;
}

// Writes a failure text into the caller's buffer so that its own message shows it.
static char *home_fail(char *name, const char *fmt, const char *what) {
  snprintf(name, FILE_NAME_SIZE, fmt, what);
  return nullptr;
}

char *expand_home(char *name) {
  if (name[0] != '~')
    return name;
  const char *rest = strchr(name, '/');
  size_t user_len = rest ? size_t(rest - name - 1) : strlen(name + 1);
  if (!rest)
    rest = "";
  const char *home;
  if (user_len == 0) {
    home = home_directory();
  } else {
    char user[FILE_NAME_SIZE];
    memcpy(user, name + 1, user_len);
    user[user_len] = '\0';
    struct passwd *pw = getpwnam(user);
    if (!pw || !pw->pw_dir)
      return home_fail(name, "Can't find user %.900s", user);
    home = pw->pw_dir;
  }
  char result[FILE_NAME_SIZE];
  if (snprintf(result, sizeof result, "%s%s", home, rest) >= int(sizeof result))
    return home_fail(name, "%s", "File name too long");
  strcpy(name, result);
  return name;
}

// Whether ext (from its ".") is ".zarn" or a leading part of it: ".", ".z", ...
static bool name_has_database_extension(const char *ext) {
  size_t n = strlen(ext);
  return n <= 5 && strncmp(ext, ".zarn", n) == 0;
}

char *change_extension(const char *name, const char *extension) {
  const char *base = strrchr(name, '/');
  base = base ? base + 1 : name;
  const char *dot = strrchr(base, '.');
  size_t keep = dot && name_has_database_extension(dot) ? size_t(dot - name) : strlen(name);
  size_t ext_len = strlen(extension);
  char *result = static_cast<char *>(zarnxmalloc(keep + ext_len + 1));
  memcpy(result, name, keep);
  memcpy(result + keep, extension, ext_len + 1);
  return result;
}

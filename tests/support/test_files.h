// Files and lines for the tests of the file code: a private temporary folder,
// whole-file reads and writes, permission bits, and a line executed as if typed.
#pragma once
#include <sys/resource.h>
#include <sys/types.h>
#include <string>
#include <vector>

// A fresh folder under /tmp, removed with everything in it at the end of its scope.
struct TempDir {
  std::string path;
  explicit TempDir(const char *tag = "test");
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  std::string operator/(const std::string &name) const { return path + "/" + name; }
  std::vector<std::string> names() const;  // the entries, sorted
};

std::string read_file(const std::string &path);  // "" when it cannot be read
void write_file(const std::string &path, const std::string &text, mode_t mode = 0644);
mode_t mode_of(const std::string &path);         // permission bits, 0 when missing
// Executes text as a command line typed by the user (with a fresh message line).
void type_line(const std::string &text);

// Files may not grow beyond bytes while it lives, SIGXFSZ ignored as the programs
// do: a way to make writes fail that works for root too.
struct FileSizeLimit {
  struct rlimit saved;
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;
};

// Runs body in a child process and returns its exit status (-1 when it did not
// exit): for what happens when a program ends in the middle of something.
int run_in_child(void (*body)(const std::string &arg), const std::string &arg);

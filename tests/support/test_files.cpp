// Files and lines for the tests of the file code (see test_files.h).
#include "test_files.h"
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "formula/formula.h"
#include "formula/lexer.h"
#include "frontend.h"

// Gives file tests a disposable folder, whole-file helpers and a way to run one command line, plus
// two means of provoking trouble: a cap on file size and a child process that may end midway.
// TempDir and FileSizeLimit act in their constructors and undo it in their destructors, so scope
// decides how long they last. If mkdtemp fails, path stays empty and the destructor removes
// nothing.
TempDir::TempDir(const char *tag) {
  std::string pattern = std::string("/tmp/plexa-") + tag + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()))
    path = name.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path.empty())
    std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> out;
  for (const auto &entry : std::filesystem::directory_iterator(path))
    out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string &path, const std::string &text, mode_t mode) {
  std::ofstream(path, std::ios::binary) << text;
  chmod(path.c_str(), mode);
}

mode_t mode_of(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

void type_line(const std::string &text) {
  message_shown = 0;
  // Text longer than LINE_BUF_SIZE - 1 characters is cut before it is parsed.
  snprintf(line_buf, LINE_BUF_SIZE, "%s", text.c_str());
  line_pos = 0;
  parse_line();
  line_pos = -1;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  getrlimit(RLIMIT_FSIZE, &saved);
  // Only the soft limit is lowered; keeping the hard limit lets the destructor raise it again
  // without privileges.
  struct rlimit small = {bytes, saved.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
}

int run_in_child(void (*body)(const std::string &arg), const std::string &arg) {
  // Output still buffered at the fork would be copied into the child and could be written twice.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    body(arg);
    // _exit skips exit handlers and static destructors, which belong to the parent's test run.
    _exit(0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

// Encrypted databases: creadfile and cwritefile run the database text through the
// crypt command (encrypted_child.cpp). A load refuses a file that is not encrypted,
// then reads and checks crypt's whole output before it touches the sheet; a save
// writes a 0600 temporary file that replaces the target only when crypt succeeded.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "files/encrypted.h"
#include "files/files.h"
#include "formula/formula.h"
#include "frontend.h"
#include "sheet/sheet.h"
#include "sheet/undo.h"

// --- loading ---

// The plaintext crypt wrote, in a zarnxmalloc buffer.
struct CryptOutput {
  char *data;
  size_t length;
};

static void crypt_output_free(CryptOutput *out) {
  if (!out->data)
    return;
  explicit_bzero(out->data, out->length);
  zarnxfree(out->data);
  out->data = nullptr;
}

static void crypt_read_all(int fd, CryptOutput *out) {
  size_t capacity = 1 << 16;
  out->data = static_cast<char *>(zarnxmalloc(capacity));
  out->length = 0;
  for (;;) {
    if (out->length == capacity) {
      capacity *= 2;
      out->data = static_cast<char *>(zarnxrealloc(out->data, capacity));
    }
    ssize_t got = read(fd, out->data + out->length, capacity - out->length);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return;
    out->length += size_t(got);
  }
}

// Runs the open encrypted file through crypt; false with a message when crypt
// did not end cleanly (wrong key, damaged file, no command).
static bool crypt_decrypt(FILE *file, const char *name, CryptOutput *out) {
  char key[KEY_BUF_SIZE];
  if (!crypt_ask_key("Enter key:", key))
    return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    explicit_bzero(key, sizeof key);
    show_error("Can't make pipe to child");
    return false;
  }
  pid_t pid = crypt_start(fileno(file), fds[1], key, "execl failed in creadfile() running %s \n");
  close(fds[1]);
  if (pid > 0)
    crypt_read_all(fds[0], out);
  close(fds[0]);
  int status = pid > 0 ? wait_for_child(pid) : -1;
  bool opened = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (opened)
    session_key_keep(key);  // the emergency save encrypts with it
  explicit_bzero(key, sizeof key);
  if (opened)
    return true;
  crypt_output_free(out);
  show_error("Can't read file \"%s\": %s", name, crypt_failure_reason(status));
  return false;
}

// Executes the plaintext's lines; false when a line was too long to read.
static bool crypt_execute(const CryptOutput *text, const char *name) {
  if (text->length == 0)
    return true;
  FILE *in = fmemopen(text->data, text->length, "r");
  if (!in)
    fatal_error("fmemopen: no memory");
  bool whole = load_lines(in, name);
  fclose(in);
  return whole;
}

// Whether the open file begins as every file crypt encrypts does. Anything else
// would go into crypt, which encrypts what is not encrypted, and its output into
// the parser; such a file is refused (said and counted) before a key is asked.
static bool crypt_file_is_encrypted(FILE *file, const char *name) {
  char head[CRYPT_FILE_MAGIC_LEN];
  ssize_t got = pread(fileno(file), head, sizeof head, 0);
  if (got == ssize_t(sizeof head) && memcmp(head, CRYPT_FILE_MAGIC, sizeof head) == 0)
    return true;
  load_failures++;
  if (got < 0)
    show_error("Can't read file \"%s\": %s", name, strerror(errno));
  else
    show_error("Can't read file \"%s\": not an encrypted file", name);
  return false;
}

// Decrypts the open file and executes its lines; false when nothing was loaded.
static bool crypt_load(FILE *file, const char *expanded, int replace) {
  if (!crypt_file_is_encrypted(file, expanded) || !load_enter(file, expanded, replace))
    return false;
  CryptOutput text = {nullptr, 0};
  if (!crypt_decrypt(file, expanded, &text)) {
    load_leave();
    load_failures++;
    return false;
  }
  load_erase(replace);
  bool whole = crypt_execute(&text, expanded);
  crypt_output_free(&text);
  load_leave();
  load_done(expanded, replace, whole);
  return true;
}

void creadfile(const char *name, int replace) {
  if (load_asks_first(name, replace))
    return;
  char expanded[FILE_NAME_SIZE];
  snprintf(expanded, sizeof expanded, "%s", name);
  FILE *file = load_open(expanded);
  if (!file)
    return;
  bool loaded = crypt_load(file, expanded, replace);
  fclose(file);
  if (loaded)
    recalc();
}

// --- saving ---

// Asks the key twice; false (with the message) when either is missing or they differ.
static bool crypt_ask_new_key(char *key) {
  char again[KEY_BUF_SIZE];
  if (!crypt_ask_key("Enter Key:", key))
    return false;
  if (!crypt_ask_key("Confirm Key:", again)) {
    explicit_bzero(key, KEY_BUF_SIZE);
    return false;
  }
  bool same = strcmp(key, again) == 0;
  explicit_bzero(again, sizeof again);
  if (!same) {
    explicit_bzero(key, KEY_BUF_SIZE);
    show_error("Keys do not match!");
  }
  return same;
}

int crypt_deadline_seconds;

// A process that kills the crypt child pid once the deadline has passed; its
// process id, or -1 (no deadline then). It closes the pipe's write end (to_crypt),
// or crypt would never see the end of its input.
static pid_t crypt_watchdog(pid_t pid, int seconds, int to_crypt) {
  pid_t watchdog = fork();
  if (watchdog == 0) {
    close(to_crypt);
    child_default_signals();
    sleep(unsigned(seconds));
    kill(pid, SIGKILL);
    _exit(0);
  }
  return watchdog;
}

// Waits for crypt and ends its watchdog; a crypt the watchdog killed gets the
// status CRYPT_PAST_DEADLINE.
static int crypt_wait(pid_t pid, pid_t watchdog) {
  int status = wait_for_child(pid);
  if (watchdog <= 0)
    return status;
  kill(watchdog, SIGKILL);
  int watch = wait_for_child(watchdog);
  bool fired = WIFEXITED(watch) && WEXITSTATUS(watch) == 0;
  return fired && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? int(CRYPT_PAST_DEADLINE) : status;
}

int crypt_write_through(const char *shown, int temp_fd, const char *key, int rect[4],
                        int *status) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    show_error("Can't make pipe to child\n");
    return -2;
  }
  pid_t pid = crypt_start(fds[0], temp_fd, key, "execl failure in cwritefile doing %s \n");
  close(fds[0]);
  if (pid < 0) {
    close(fds[1]);
    *status = -1;
    return -1;
  }
  FILE *out = fdopen(fds[1], "w");
  if (!out) {
    kill(pid, SIGKILL);
    close(fds[1]);
    wait_for_child(pid);
    show_error("Can't fdopen file \"%s\"", shown);
    return -2;
  }
  pid_t watchdog = crypt_deadline_seconds > 0 ? crypt_watchdog(pid, crypt_deadline_seconds, fds[1]) : -1;
  sigpipe_ignore();
  write_database(out, rect[0], rect[1], rect[2], rect[3]);
  errno = 0;
  int err = fflush(out) != 0 || ferror(out) ? (errno ? errno : EIO) : 0;
  fclose(out);
  sigpipe_restore();
  *status = crypt_wait(pid, watchdog);
  if (!(WIFEXITED(*status) && WEXITSTATUS(*status) == 0))
    return -1;
  return err;
}

// Encrypts into a fresh 0600 file beside target and renames it over target.
static int crypt_save_to(const char *shown, const char *target, const char *key, int rect[4]) {
  char temp[TEMP_NAME_SIZE];
  int fd = replace_file_begin(target, 0600, temp, sizeof temp);
  if (fd < 0) {
    show_error("Can't create file \"%s\"", shown);
    return -1;
  }
  int status = 0;
  int err = crypt_write_through(shown, fd, key, rect, &status);
  if (err == 0 && fsync(fd) != 0)
    err = errno;
  if (close(fd) != 0 && err == 0)
    err = errno;
  if (err == 0 && replace_file_commit(temp, target) == 0)
    return 0;
  if (err == 0)
    err = errno;
  file_temp_remove(temp);
  if (err == -1)
    show_error("Can't write file \"%s\": %s", shown, crypt_failure_reason(status));
  else if (err > 0)
    show_error("Can't write file \"%s\": %s", shown, strerror(err));
  return -1;
}

// The file an encrypted save replaces (into target); false with the message when
// it may not be written.
static bool crypt_save_target(const char *expanded, char *target) {
  int err = output_resolve(expanded, target);
  struct stat st;
  if (!err && lstat(target, &st) == 0 && (err = output_may_replace(target, &st)) == 0)
    err = file_seen_check(target, &st, expanded);
  output_refusal = err;
  output_open_error = 0;
  if (!err)
    return true;
  output_report_open_failure(expanded);
  return false;
}

static int crypt_save(const char *name, int row0, int col0, int row1, int col1) {
  const char *given = name && name[0] ? name : cur_file;
  while (*given == ' ' || *given == '\t')
    given++;
  if (given[0] == '|') {
    show_error("Can't have encrypted pipe");
    return -1;
  }
  char expanded[FILE_NAME_SIZE], target[FILE_NAME_SIZE];
  snprintf(expanded, sizeof expanded, "%s", given);
  if (!expand_home(expanded)) {
    show_error("Can't create file \"%s\"", expanded);
    return -1;
  }
  if (!crypt_save_target(expanded, target))
    return -1;
  if (!make_backup(target) && ask_yes_no("Could not create backup copy, Save anyhow?: (y,n)") != 1)
    return -1;
  char key[KEY_BUF_SIZE];
  if (!crypt_ask_new_key(key))
    return -1;
  int rect[4] = {row0, col0, row1, col1};
  int result = crypt_save_to(expanded, target, key, rect);
  if (result == 0)
    session_key_keep(key);  // the emergency save encrypts with it
  explicit_bzero(key, sizeof key);
  if (result != 0)
    return -1;
  file_seen_note(expanded);
  snprintf(cur_file, sizeof cur_file, "%s", expanded);
  modified = 0;
  undo_mark_saved();
  show_error("File \"%s\" written (encrypted).", cur_file);
  return 0;
}

int cwritefile(const char *name, int row0, int col0, int row1, int col1) {
  int failures = output_failures;
  int result = crypt_save(name, row0, col0, row1, col1);
  if (result != 0 && output_failures == failures)
    output_failures++;
  return result;
}

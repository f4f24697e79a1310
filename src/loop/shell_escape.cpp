// The shell escape (!): one command line read on the terminal the program was
// started from, run by the user's shell, then a key in the window to go on (asked for
// on both). A program with no terminal to type on asks on the window's top line, and
// one whose standard output nobody reads shows the command's output in a page of the
// window instead.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#include "files/files.h"
#include "frontend.h"
#include "loop/keys_loop.h"
#include "session/program.h"
#include "session/screen.h"
#include "session/text_page.h"
#include "sheet/sheet.h"

enum { SHELL_LINE_SIZE = 160 };
static char last_command[SHELL_LINE_SIZE + 1];  // for "!" alone

enum { SHELL_OUTPUT_MAX = 1 << 20 };  // bytes of a command's output a page shows

// Reads the command after the "! " prompt on the terminal; 0 when it gave nothing.
static int shell_read_terminal(char *line) {
  fputs("! ", stdout);
  fflush(stdout);
  if (!fgets(line, SHELL_LINE_SIZE + 1, stdin))
    return 0;
  size_t n = strlen(line);
  if (n > 0 && line[n - 1] == '\n') {
    line[n - 1] = '\0';
  } else {
    // An overlong line is cut; its tail must not become the next command.
    int c;
    while ((c = getchar()) != EOF && c != '\n') {
    }
  }
  return 1;
}

// Reads the command: on the terminal, else on the window's top line. 1 with the
// line, 0 when the terminal gave nothing, -1 when the window's prompt was cancelled.
static int shell_read_command(char *line) {
  if (program_input_is_terminal()) {
    if (!shell_read_terminal(line))
      return 0;
  } else {
    snprintf(line, SHELL_LINE_SIZE + 1, "!");
    if (!prompt_string(line, SHELL_LINE_SIZE + 1))
      return -1;
  }
  if (strcmp(line, "!") == 0)
    strcpy(line, last_command);
  else
    strcpy(last_command, line);
  return 1;
}

// The child: the shell alone for an empty line, else the shell with -c line; its
// output and errors into output_fd when that is not -1.
[[noreturn]] static void shell_child(const char *shell, const char *line, int output_fd) {
  signal(SIGINT, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  screen_forget_in_child();
  if (output_fd >= 0) {
    dup2(output_fd, STDOUT_FILENO);
    dup2(output_fd, STDERR_FILENO);
    close(output_fd);
  }
  if (*line)
    execl(shell, shell, "-c", line, (char *)nullptr);
  else
    execl(shell, shell, (char *)nullptr);
  _exit(-127);
}

// Runs the command with its output into a pipe and shows what it wrote in a page
// (cut at SHELL_OUTPUT_MAX: the command then meets a closed pipe).
static void shell_run_into_page(const char *shell, const char *line) {
  int pipe_fds[2];
  if (pipe(pipe_fds) < 0) {
    show_error("Can't open a pipe for the command's output");
    return;
  }
  pid_t pid = fork();
  if (pid < 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    show_error("Can't fork a shell");
    return;
  }
  if (pid == 0) {
    close(pipe_fds[0]);
    shell_child(shell, line, pipe_fds[1]);
  }
  close(pipe_fds[1]);
  PageText out;
  page_text_printf(&out, "! %s\n", line);
  if (modified)
    page_text_printf(&out, "[No write since last change]\n");
  char buf[4096];
  while (out.length < SHELL_OUTPUT_MAX) {
    ssize_t n = read(pipe_fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    page_text_add(&out, buf, size_t(n));
  }
  close(pipe_fds[0]);
  int status = wait_for_child(pid);
  if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) != 0)
    page_text_printf(&out, "[exit status %d]\n", WEXITSTATUS(status));
  else if (status != -1 && WIFSIGNALED(status))
    page_text_printf(&out, "[ended by signal %d]\n", WTERMSIG(status));
  text_page_show(out.text, out.length);
}

void shell_escape() {
  const char *shell = getenv("SHELL");
  if (!shell || !*shell)
    shell = "/bin/sh";
  char line[SHELL_LINE_SIZE + 1];
  screen_give_terminal();  // until finish_child's key
  int got = shell_read_command(line);
  if (got < 0) {
    screen_take_terminal();
    return;  // cancelled in the window
  }
  if (got == 0) {
    clearerr(stdin);
    screen_take_terminal();
    show_error("No command read from the terminal");
    return;
  }
  if (!program_output_is_terminal()) {
    screen_take_terminal();
    if (!*line && !program_input_is_terminal())
      show_error("No command given");  // a shell of its own would have no terminal
    else
      shell_run_into_page(shell, line);
    return;
  }
  if (modified) {
    puts("[No write since last change]");
    fflush(stdout);
  }
  pid_t pid = fork();
  if (pid < 0) {
    screen_take_terminal();
    show_error("Can't fork a shell");
    return;
  }
  if (pid == 0)
    shell_child(shell, line, -1);
  finish_child(nullptr, pid);  // "Press RETURN to continue" on the terminal and the window
}

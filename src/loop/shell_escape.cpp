// The shell escape (!): one command line read on the terminal the program was
// started from, run by the user's shell, then a key in the window to go on (asked for
// on both).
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
#include "session/screen.h"
#include "sheet/sheet.h"

enum { SHELL_LINE_SIZE = 160 };
static char last_command[SHELL_LINE_SIZE + 1];  // for "!" alone

// Reads the command after the "! " prompt; 0 when the terminal gave nothing.
static int shell_read_command(char *line) {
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
  if (strcmp(line, "!") == 0)
    strcpy(line, last_command);
  else
    strcpy(last_command, line);
  return 1;
}

// The child: the shell alone for an empty line, else the shell with -c line.
[[noreturn]] static void shell_child(const char *shell, const char *line) {
  signal(SIGINT, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  screen_forget_in_child();
  if (*line)
    execl(shell, shell, "-c", line, (char *)nullptr);
  else
    execl(shell, shell, (char *)nullptr);
  _exit(-127);
}

void shell_escape() {
  const char *shell = getenv("SHELL");
  if (!shell || !*shell)
    shell = "/bin/sh";
  char line[SHELL_LINE_SIZE + 1];
  screen_give_terminal();  // until finish_child's key
  if (!shell_read_command(line)) {
    clearerr(stdin);
    screen_take_terminal();
    show_error("No command read from the terminal");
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
    shell_child(shell, line);
  finish_child(nullptr, pid);  // "Press RETURN to continue" on the terminal and the window
}

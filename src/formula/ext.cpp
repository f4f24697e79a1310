// External functions: @ext(command, x) runs "command x" through the shell and
// takes the first line of its output. The last line read is kept in ext_result
// and shared by every @ext of the sheet; it is what a failing or disabled call
// yields.
#include <cstdio>
#include <cstring>
#include "formula/eval_functions.h"
#include "frontend.h"

enum { EXT_LINE_SIZE = 1024 };

static size_t ext_capacity;  // bytes allocated for ext_result

// Keeps a copy of line in ext_result, enlarging it when needed.
static void ext_remember(const char *line) {
  size_t length = strlen(line);
  if (!ext_result || ext_capacity < length + 1) {
    ext_capacity = length + 40;
    ext_result = static_cast<char *>(zarnxrealloc(ext_result, ext_capacity));
  }
  memcpy(ext_result, line, length + 1);
}

// Runs the command line and keeps its first line of output.
static void ext_run(const char *command) {
  show_note("Running external function...");
  FILE *pipe = popen(command, "re");  // close-on-exec: no other child inherits it
  if (!pipe) {
    show_error("Warning: running \"%s\" failed", command);
    eval_error = EVAL_ERROR;
    return;
  }
  char line[EXT_LINE_SIZE];
  if (!fgets(line, sizeof line, pipe)) {
    show_error("Warning: external function returned nothing");
  } else {
    message_shown = 0;  // the note goes with the next key
    line[strcspn(line, "\n")] = '\0';
    ext_remember(line);
  }
  pclose(pipe);
}

// Builds "command x" and runs it; a command line longer than the line buffer
// is refused rather than cut, since a cut command could do something else.
static void ext_call(const char *command, double x) {
  char line[EXT_LINE_SIZE];
  int n = snprintf(line, sizeof line, "%s %g", command, x);
  if (n < 0 || n >= EXT_LINE_SIZE) {
    show_error("Warning: external function command too long");
    eval_error = EVAL_ERROR;
    return;
  }
  ext_run(line);
}

char *ext_text(ExprNode *command_node, ExprNode *arg) {
  double x = eval_number(arg);
  char *command = eval_string(command_node);
  if (!extfun) {
    show_error("Warning: external functions disabled; using %s value",
               ext_result && *ext_result ? "previous" : "null");
  } else if (!command || !*command) {
    show_error("Warning: external function given null command name");
    eval_error = EVAL_ERROR;
  } else {
    ext_call(command, x);
  }
  if (command)
    zarnxfree(command);
  return zarnxstrdup(ext_result ? ext_result : "");
}

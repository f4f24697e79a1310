// Database files (save, load, merge), listing and table export, encrypted files.
#pragma once
#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>

enum { FILE_NAME_SIZE = 1024 };
// A temporary file's name: its folder, a dot, up to 160 characters of the target's
// own name and a random tag (file_create_temp).
enum { TEMP_NAME_SIZE = FILE_NAME_SIZE + 200 };
extern char cur_file[FILE_NAME_SIZE];  // current database name; empty when none
extern char *mdir;                     // owned macro directory, or null
extern int encrypt_files;              // loads and saves go through crypt
extern int tblstyle;  // 0 none, 1 tbl, 2 latex, 3 tex, 4 slatex, 5 frame, 6 csv, 7 tsv, 8 xlsx, 9 ods
// The separator of the .csv and .tsv files loaded, given on the command line (-s);
// 0: a .tsv file's is a tab, a .csv file's is found from its first records.
extern int csv_separator;
// 1 (-d): in fields not separated by commas, a number may have a decimal comma
// instead of a point ("1,5" in a semicolon file); 0: such a field is a label.
extern int csv_decimal_comma;

// --- database files ---
int save_file(const char *name, int row0, int col0, int row1, int col1);  // 0 / -1
void write_database(FILE *out, int row0, int col0, int row1, int col1);
void write_options_line(FILE *out);
// Opens the output of a save or an export. "|command" (after blanks) starts
// /bin/sh -c command reading a pipe, with SIGPIPE ignored until the stream is
// closed, and sets *child. Any other name is "~"-expanded and backed up
// (make_backup; when that fails the user is asked), and the stream writes a
// temporary file in the same directory. A link is followed to its file
// (output_resolve); an existing file that may not be replaced is refused
// (output_may_replace, output_refusal). Null when nothing could be opened (errno
// tells why; a failed pipe has shown its own message).
FILE *open_output(const char *name, pid_t *child);
// Closes every stream of open_output; use it instead of fclose/finish_child. A
// pipe goes through finish_child. A file's writes, flush and close are checked and
// only then does the temporary file replace the target (replace_file_commit), which
// keeps its permission bits; on a failure the target is untouched, "Can't write file \"%s\":
// reason" is shown and the result is -1. 0 when all went well.
int close_output(FILE *out, pid_t child);
void load_file(const char *name, int replace);
// Empties the sheet before a replacing load, the pull buffer too: its formulas point
// at records that the erase recycles, so a later pull would refer to strangers.
void erase_sheet_for_load();
char *expand_home(char *name);  // rewrites the 1024-byte buffer in place; null on failure
int make_backup(const char *path);
char *change_extension(const char *name, const char *extension);  // owned result

// The unsaved-changes question before work is replaced: 0 go on, 1 stop. The
// engine's definition (database_modified.cpp) serves plexa-batch and the tests;
// the window program links its own, which takes precedence.
int check_modified(const char *suffix);

// Loads the lines of an open stream as load_file does (name only for messages),
// without recalculating; merge semantics. plexa-batch reads standard input so.
void load_stream(FILE *in, const char *name);

extern const char *home_dir;       // HOME (or "/") from the first "~" expansion; null before
void forget_home_dir();            // the next "~" expansion reads HOME again
extern int output_dash_is_stdout;  // plexa-batch: the output name "-" is standard output
extern int output_failures;        // outputs that could not be opened or written, from start-up
// Files that could not be read and lines refused while loading, counted from
// start-up (plexa-batch turns them into its exit status).
extern int load_failures;
// Whether a file being loaded may switch external functions on without asking
// (plexa-batch -E). Otherwise the user is asked, naming the file.
extern int allow_file_extfun;
// Set by the window program while it loads the file named on its command line,
// before its window can answer a question: a "set extfun" is then left off and its
// question waits (deferred_extfun_waiting) until ask_deferred_extfun, which asks
// it and on yes switches external functions on and recalculates.
extern int defer_file_extfun;
int deferred_extfun_waiting();
void ask_deferred_extfun();
// plexa-batch: message_shown is cleared before each line of a file, so that every
// line may report its own first message (the window keeps the load's first one).
extern int report_each_line;

// --- helpers shared by the file writers ---
// Creates a fresh temporary file beside target (name into temp, see
// file_create_temp), with the mode bits as given less the umask: the descriptor, or
// -1 with errno.
int replace_file_begin(const char *target, int mode, char *temp, size_t size);
// Puts temp in target's place: renamed over it, or, when target has other hard
// links, copied into it (room reserved first) so that every link keeps seeing it.
// On failure temp is removed, target is as it was, and the result is -1 with errno.
int replace_file_commit(const char *temp, const char *target);
// The file a save really writes (out: 1024 bytes): symbolic links are followed, a
// dangling one to the file it names; 0, or EACCES for a link another user left in a
// shared directory, ELOOP, ENAMETOOLONG. What cannot be looked up is kept as given.
int output_resolve(const char *path, char *out);
// Whether an existing file st at target may be replaced: 0, EPERM when it lies in a
// shared directory and is not the user's, or why the user could not write it.
int output_may_replace(const char *target, const struct stat *st);
// Why the last open_output refused to replace an existing file (output_resolve,
// output_may_replace, or OUTPUT_CHANGED_ON_DISK when the user would not overwrite
// a file changed since it was read); 0 when it did not refuse.
extern int output_refusal;
enum { OUTPUT_CHANGED_ON_DISK = -1 };
// Why the last open_output found nothing to open (an errno, 0 when it cannot tell).
extern int output_open_error;

// --- the file read or written last, as it was (file_seen.cpp) ---
// Remembers the file at path as it is now: after a whole load that names the sheet
// and after a save to a file.
void file_seen_note(const char *path);
void file_seen_forget();
// Whether target (links followed), about to be replaced, is the remembered file and
// changed since: another inode at its name, or another size or modification time.
bool file_seen_changed(const char *target, const struct stat *st);
// Before target (st) is replaced: 0 to go on, or OUTPUT_CHANGED_ON_DISK when it
// changed and the user, asked "File \"shown\" changed on disk since it was read,
// overwrite?", did not say yes.
int file_seen_check(const char *target, const struct stat *st, const char *shown);
// plexa-batch -f: replace such a file without asking.
extern int overwrite_changed_files;
// Shows "Can't create file \"%s\"" for an output that could not be opened, with ":
// reason" after it when open_output refused the file, and counts the failure.
void output_report_open_failure(const char *name);

// --- creating files in directories other users may write (file_create.cpp) ---
// A new file that did not exist, O_CREAT|O_EXCL|O_NOFOLLOW, opened for writing: the
// descriptor, or -1 with errno (EEXIST when the name is taken, by a link too).
int file_create_new(const char *path, int mode);
// A new 0600 file beside the path "beside", named ".NAME.RANDOM.tmp" with twelve
// random letters and digits (name into temp): the descriptor, or -1 with errno. It
// counts as pending until file_temp_forget or file_temp_remove, and pending files
// are removed at exit and by file_temp_discard_all.
int file_create_temp(const char *beside, char *temp, size_t size);
void file_temp_forget(const char *temp);  // renamed away: no longer ours to remove
void file_temp_remove(const char *temp);  // unlinks it and forgets it; errno kept
void file_temp_discard_all();             // async-signal-safe: for fatal signals
// Removes the temporaries of target and of its backup that saves killed before
// they ended left beside it: the user's own, that no live process holds locked
// (every pending temporary is). The number removed.
int file_temp_sweep(const char *target);
// A sticky directory everyone may write (/tmp): there a name may belong to anyone.
bool dir_is_shared(const struct stat *dir);
int dir_of_path(const char *path, struct stat *dir);  // stat of the folder holding path
// The longest line a database file may hold, in bytes: the most the command line
// can grow to (1 GiB), so every line a save writes is read back; and the most a
// file may hold (4 GiB), far above any save, so that an endless file ends.
// Variables, so that the tests can lower them.
extern size_t load_line_max;
extern unsigned long long load_size_max;
// Executes the lines of a database stream (loading_depth raised meanwhile). False
// when it stopped before the end (the message shown, the failure counted): at a
// line past load_line_max, one that memory cannot hold, one holding a NUL byte, or
// past load_size_max bytes.
bool load_lines(FILE *in, const char *name);
// "dir/#base~", the backup beside path; false when it does not fit in size.
bool backup_name_of(const char *path, char *out, size_t size);
// Executes the line when it is one of the commonest kinds (database_fast_lines.cpp)
// exactly as parse_line would; false, with nothing done, for any other line. Only
// while floating-point traps are off (fegetexcept() == 0: the parser's trap
// messages would differ), which load_lines checks before it and after every line
// the parser runs.
bool load_fast_line(char *line);
extern int load_fast_lines;  // 1 (the default): use it; 0: every line to parse_line
// The tree of a simple formula (cells, numbers, + - * /, signs, parentheses, the
// range functions of one range) that the parser would build from text, built as it
// would; null, with nothing done, for anything else (database_fast_formula.cpp).
// Floating-point traps must be off, as for load_fast_line.
struct ExprNode;
ExprNode *load_fast_formula(const char *text);
// 1 (the default): the table export of the plain style goes through the block
// writer; 0: through the row writer of every style (tests compare the two).
extern int table_fast_plain;
// Opens a database for reading after "~" expansion in place; shows "Can't read
// file" and counts the failure when it cannot.
FILE *load_open(char *expanded);
// The steps every load takes around its lines (database_load.cpp), in this order:
// Whether a replacing load stops at the unsaved-changes question; only the outer
// load (loading_depth 0) asks.
bool load_asks_first(const char *path, int replace);
// Notes the open file as being loaded; false (said and counted) when it already is.
bool load_enter(FILE *in, const char *name, int replace);
// The three steps above for a plain file: the question, "~" expansion of path into
// expanded (FILE_NAME_SIZE bytes), the open and the note; null when the load stops.
FILE *load_begin_plain(const char *path, int replace, char *expanded);
// Erases the sheet for a replacing load, unless this is a "get" inside a file that
// the user merged: that sheet holds the user's work.
void load_erase(int replace);
// The file is no longer being loaded (after load_enter said true).
void load_leave();
// The counter and, for the outer replacing load, the current file name; whole
// tells that the file was read to its end.
void load_done(const char *expanded, int replace, bool whole);
// "put", "write" or "tbl" when the text starts with that statement, else null.
const char *load_refused_statement(const char *text);
FILE *output_pipe_open(const char *command, pid_t *child);
void sigpipe_ignore();   // nests; SIGPIPE ignored until the matching restore
void sigpipe_restore();
void child_default_signals();  // in a forked child: default SIGINT/SIGPIPE, no mask
int wait_for_child(pid_t pid);  // the wait status, or -1

// --- listing and table export ---
// The listing's line buffer: print_buf_kb * 1024 bytes from zarnxmalloc, kept between
// listings and grown a kilobyte at a time when a line needs more.
extern char *print_buf;
extern int print_buf_kb;
void printfile(const char *name, int row0, int col0, int row1, int col1);
void write_table(const char *name, int row0, int col0, int row1, int col1);
void write_escaped(FILE *out, const char *text, int delimiter);

// --- encrypted files ---
void creadfile(const char *name, int replace);
int cwritefile(const char *name, int row0, int col0, int row1, int col1);  // 0 / -1

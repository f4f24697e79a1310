// Database files (save, load, merge), listing and table export, encrypted files.
#pragma once
#include <cstdio>
#include <sys/types.h>

enum { FILE_NAME_SIZE = 1024 };
extern char cur_file[FILE_NAME_SIZE];  // current database name; empty when none
extern char *mdir;                     // owned macro directory, or null
extern int encrypt_files;              // loads and saves go through crypt
extern int tblstyle;                   // 0 none, 1 tbl, 2 latex, 3 tex, 4 slatex, 5 frame
extern const char *program_name;       // last path component of argv[0]

// --- database files ---
int save_file(const char *name, int row0, int col0, int row1, int col1);  // 0 / -1
void write_database(FILE *out, int row0, int col0, int row1, int col1);
void write_options_line(FILE *out);
FILE *open_output(const char *name, pid_t *child);
void load_file(const char *name, int replace);
char *expand_home(char *name);  // rewrites the 1024-byte buffer in place; null on failure
int make_backup(const char *path);
char *change_extension(const char *name, const char *extension);  // owned result

// --- listing and table export ---
void printfile(const char *name, int row0, int col0, int row1, int col1);
void write_table(const char *name, int row0, int col0, int row1, int col1);
void write_escaped(FILE *out, const char *text, int delimiter);

// --- encrypted files ---
void creadfile(const char *name, int replace);
int cwritefile(const char *name, int row0, int col0, int row1, int col1);  // 0 / -1

// TEMPORARY: placeholders for database files and encrypted files until they are
// built; the helper that builds them deletes this file.
#include "files/files.h"
#include "frontend.h"
#include "sheet/sheet.h"
static void pending(const char *what) { show_error("%s: not built yet", what); }
int save_file(const char *, int, int, int, int) { pending("save_file"); return -1; }
void write_database(FILE *, int, int, int, int) { pending("write_database"); }
void write_options_line(FILE *) { pending("write_options_line"); }
FILE *open_output(const char *, pid_t *) { pending("open_output"); return nullptr; }
void load_file(const char *, int) { pending("load_file"); }
char *expand_home(char *name) { return name; }
int make_backup(const char *) { pending("make_backup"); return 0; }
char *change_extension(const char *name, const char *) { return zarnxstrdup(name); }
void creadfile(const char *, int) { pending("creadfile"); }
int cwritefile(const char *, int, int, int, int) { pending("cwritefile"); return -1; }

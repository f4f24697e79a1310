// Helpers of the encrypted loads and saves: the key prompts and the crypt child.
#pragma once
#include <sys/types.h>
#include <sys/wait.h>

enum { KEY_MAX_LENGTH = 8, KEY_BUF_SIZE = 64 };
// The first bytes of every file the crypt command writes (its CRYPT_MAGIC).
inline constexpr char CRYPT_FILE_MAGIC[] = "PLXCRYPT";
enum { CRYPT_FILE_MAGIC_LEN = sizeof CRYPT_FILE_MAGIC - 1 };

// Asks for a key with prompt until one is typed, echo off; key holds
// KEY_BUF_SIZE bytes. False (key wiped, "No key given" shown) after empty answers.
bool crypt_ask_key(const char *prompt, char *key);
// Starts crypt reading in_fd and writing out_fd with the key; its process id, or -1.
// failure is the printf text the child writes when crypt cannot run.
pid_t crypt_start(int in_fd, int out_fd, const char *key, const char *failure);
// Why crypt ended with a wait status other than a clean exit.
const char *crypt_failure_reason(int status);
// Writes the database rectangle (row0, col0, row1, col1) into crypt with key,
// crypt's output going to out_fd: 0, or an errno of the writing, or -1 when crypt
// itself failed (*status then tells why), or -2 when the pipe could not be set up
// (its message is shown). shown names the file in messages.
int crypt_write_through(const char *shown, int out_fd, const char *key, int rect[4], int *status);
// When not 0, crypt_write_through gives crypt this many seconds: a crypt that has
// not ended by then is killed (the write fails as crypt's, and crypt_failure_reason
// of its status says so). The emergency save sets it: a hung crypt must not keep
// the program from writing the sheet somehow.
extern int crypt_deadline_seconds;
// The wait status of a crypt that crypt_write_through killed at its deadline.
enum { CRYPT_PAST_DEADLINE = 0x7f00 | 0xff };

// --- the session's key (session_key.cpp) ---
// Keeps a copy of the key that last opened or wrote an encrypted file, in locked
// memory, replacing the one kept before; it is wiped at exit.
void session_key_keep(const char *key);
// The kept key, or null when none was typed yet.
const char *session_key();
// Wipes the kept key.
void session_key_forget();

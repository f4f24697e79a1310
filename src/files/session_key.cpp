// The session's key: the last key that opened or wrote an encrypted file, kept so
// that the emergency save can encrypt without asking anything. It lives in memory
// locked with sodium_mlock (never swapped out, left out of core dumps) and is
// wiped when the program exits.
#include <sodium.h>
#include <cstdlib>
#include <cstring>
#include "files/encrypted.h"

static char session_key_bytes[KEY_BUF_SIZE];
static int session_key_present;
static int session_key_locked;  // sodium_mlock succeeded (it may not, under a low limit)

void session_key_forget() {
  if (session_key_locked)
    sodium_munlock(session_key_bytes, sizeof session_key_bytes);  // wipes, then unlocks
  else
    sodium_memzero(session_key_bytes, sizeof session_key_bytes);
  session_key_locked = 0;
  session_key_present = 0;
}

void session_key_keep(const char *key) {
  if (!session_key_locked) {
    static int wipe_at_exit;
    if (!wipe_at_exit++)
      atexit(session_key_forget);
    // Without the lock the key is still kept: losing the sheet would be worse.
    session_key_locked = sodium_mlock(session_key_bytes, sizeof session_key_bytes) == 0;
  }
  size_t n = strnlen(key, sizeof session_key_bytes - 1);
  sodium_memzero(session_key_bytes, sizeof session_key_bytes);
  memcpy(session_key_bytes, key, n);
  session_key_present = n > 0;
}

const char *session_key() { return session_key_present ? session_key_bytes : nullptr; }

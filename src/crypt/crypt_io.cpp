// Input and output of the crypt command: the key from an inherited descriptor, all
// of standard input, and complete writes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include "crypt/crypt.h"

static const char NO_KEY_MESSAGE[] = "crypt: no key (set CRYPT_KEY_FD)\n";

// The descriptor number in CRYPT_KEY_FD, or -1 when unset or not a plain number.
static int crypt_key_fd() {
  const char *text = getenv("CRYPT_KEY_FD");
  if (!text || !*text)
    return -1;
  long fd = 0;
  for (const char *p = text; *p; p++) {
    if (*p < '0' || *p > '9' || fd > 65535)
      return -1;
    fd = fd * 10 + (*p - '0');
  }
  return static_cast<int>(fd);
}

// Room for the longest key, its newline and one byte more that tells a longer key.
enum : size_t { CRYPT_KEY_ROOM = CRYPT_KEY_MAX + 2 };

// Reads the key into bytes (CRYPT_KEY_ROOM bytes); the length, or -1 on a read
// error. A length of CRYPT_KEY_ROOM means the key goes on beyond it.
static ssize_t crypt_read_key_bytes(int fd, unsigned char *bytes) {
  size_t len = 0;
  while (len < CRYPT_KEY_ROOM) {
    ssize_t n = read(fd, bytes + len, CRYPT_KEY_ROOM - len);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return -1;
    if (n == 0)
      break;
    len += n;
  }
  return static_cast<ssize_t>(len);
}

int crypt_read_key(CryptKey *key) {
  *key = CryptKey{};
  int fd = crypt_key_fd();
  if (fd < 0) {
    fputs(NO_KEY_MESSAGE, stderr);
    return CRYPT_USAGE;
  }
  key->bytes = static_cast<unsigned char *>(sodium_malloc(CRYPT_KEY_ROOM));
  if (!key->bytes) {
    fputs("crypt: out of memory\n", stderr);
    return CRYPT_FAILED;
  }
  ssize_t len = crypt_read_key_bytes(fd, key->bytes);
  close(fd);
  if (len < 0) {
    crypt_free_key(key);
    fputs(NO_KEY_MESSAGE, stderr);
    return CRYPT_USAGE;
  }
  key->len = static_cast<size_t>(len);
  if (key->len > 0 && key->len < CRYPT_KEY_ROOM && key->bytes[key->len - 1] == '\n')
    key->len--;
  const char *problem = key->len == 0 ? "crypt: empty key\n" : key->len > CRYPT_KEY_MAX ? "crypt: key too long\n" : nullptr;
  if (problem) {
    crypt_free_key(key);
    fputs(problem, stderr);
    return CRYPT_USAGE;
  }
  return 0;
}

void crypt_free_key(CryptKey *key) {
  if (key->bytes)
    sodium_free(key->bytes);  // wipes before it frees
  *key = CryptKey{};
}

// Appends bytes to out; when it must grow, the old storage is wiped before it goes,
// so no stray copy of a plaintext stays in freed memory.
static void crypt_append(std::vector<unsigned char> *out, const unsigned char *bytes, size_t n) {
  if (out->size() + n > out->capacity()) {
    std::vector<unsigned char> bigger;
    bigger.reserve(2 * (out->size() + n));
    bigger.assign(out->begin(), out->end());
    crypt_wipe(out);
    out->swap(bigger);
  }
  out->insert(out->end(), bytes, bytes + n);
}

int crypt_read_all(int fd, std::vector<unsigned char> *out) {
  unsigned char block[65536];
  int status = 0;
  for (;;) {
    ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      status = n < 0 ? -1 : 0;
      break;
    }
    crypt_append(out, block, static_cast<size_t>(n));
  }
  int saved = errno;
  sodium_memzero(block, sizeof block);
  errno = saved;
  return status;
}

int crypt_write_all(int fd, const unsigned char *data, size_t len) {
  while (len > 0) {
    ssize_t n = write(fd, data, len);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return -1;
    data += n;
    len -= n;
  }
  return 0;
}

void crypt_wipe(std::vector<unsigned char> *buf) {
  if (!buf->empty())
    sodium_memzero(buf->data(), buf->size());
  buf->clear();
  buf->shrink_to_fit();
}

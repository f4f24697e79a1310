// The crypt command's pieces: its file format, the key and stream input/output
// (crypt_io.cpp) and the sealing and opening of the stream (crypt_stream.cpp).
#pragma once
#include <sodium.h>
#include <cstddef>
#include <vector>

// File format: CRYPT_MAGIC, one version byte, the Argon2id salt, the secretstream
// header, then chunks of at most CRYPT_CHUNK plaintext bytes each followed by its
// authentication tag; the last chunk (possibly empty) is tagged FINAL.
inline constexpr char CRYPT_MAGIC[] = "PLXCRYPT";  // ORDER: CRYPT_FILE_MAGIC of files/encrypted.h
enum : size_t {
  CRYPT_MAGIC_LEN = 8,
  CRYPT_VERSION = 1,
  CRYPT_CHUNK = 4096,
  CRYPT_SEALED_CHUNK = CRYPT_CHUNK + crypto_secretstream_xchacha20poly1305_ABYTES,
  CRYPT_PREFIX_LEN = CRYPT_MAGIC_LEN + 1 + crypto_pwhash_SALTBYTES,
  CRYPT_HEADER_LEN = CRYPT_PREFIX_LEN + crypto_secretstream_xchacha20poly1305_HEADERBYTES,
  CRYPT_KEY_MAX = 4096,  // longest key accepted, in bytes
};
static_assert(sizeof CRYPT_MAGIC - 1 == CRYPT_MAGIC_LEN);

// Exit statuses.
enum { CRYPT_OK = 0, CRYPT_FAILED = 1, CRYPT_USAGE = 2 };

// The user's key in locked memory from sodium_malloc; freeing it wipes it.
struct CryptKey {
  unsigned char *bytes;
  size_t len;
};

// Reads the key from the descriptor named by CRYPT_KEY_FD (one trailing newline
// dropped). 0 on success; otherwise a message is on stderr and the exit status is
// returned.
int crypt_read_key(CryptKey *key);
void crypt_free_key(CryptKey *key);

// Reads all of a descriptor; 0 on success, -1 with errno set.
int crypt_read_all(int fd, std::vector<unsigned char> *out);
// Writes all bytes to a descriptor; 0 on success, -1 with errno set.
int crypt_write_all(int fd, const unsigned char *data, size_t len);
// Wipes a buffer's bytes and empties it.
void crypt_wipe(std::vector<unsigned char> *buf);

// Seal appends the whole encrypted file to out; open appends the plaintext only when
// every chunk verified, the last one is FINAL and nothing follows it. Both return
// 0, or an exit status after writing a message on stderr.
int crypt_seal(const CryptKey &key, const std::vector<unsigned char> &plain, std::vector<unsigned char> *out);
int crypt_open(const CryptKey &key, const std::vector<unsigned char> &sealed, std::vector<unsigned char> *out);

// The rules-file cipher: RC4 under the rules-file key, which the built-in key table yields
// once its once-per-process set-up has deciphered it. Every operation may be called from
// any thread; the set-up runs exactly once, whichever thread comes first.

#ifndef RULES_RULES_CIPHER_H_
#define RULES_RULES_CIPHER_H_

#include <cstddef>
#include <cstdint>

#include "rules/cipher_state.h"

namespace rules {

// Deciphers the key table once per process; later calls return at once.
void PrepareKeyTable();

// Enciphers `length` bytes in place with a fresh keystream; false when no key is prepared.
bool Encrypt(uint8_t* data, size_t length);

// Deciphers `length` bytes in place (timed as "Decrypt"); false when no key is prepared.
bool Decrypt(uint8_t* data, size_t length);

// Enciphers a stream that is at hand in pieces: the pieces, enciphered in order, are the
// bytes Encrypt gives for the whole stream. One object belongs to one stream and thread.
class PiecewiseEncipherer {
 public:
  // Starts the keystream under the rules-file key; false when no key is prepared.
  bool Start();

  // Enciphers the next `length` bytes of the stream in place.
  void Apply(uint8_t* data, size_t length) { state_.Apply(data, data, length); }

 private:
  CipherState state_;
};

// A member without data whose construction prepares the cipher, so its holder can
// encipher and decipher from the start.
struct CipherSetUp {
  CipherSetUp() { PrepareKeyTable(); }
};

}  // namespace rules

#endif  // RULES_RULES_CIPHER_H_

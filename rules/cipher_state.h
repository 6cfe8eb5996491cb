// The RC4 stream cipher state: the key schedule and the keystream over a 256-byte
// permutation. One state belongs to one stream and one thread; its operations are constexpr
// so the build can encipher data at compile time with the same code.

#ifndef RULES_CIPHER_STATE_H_
#define RULES_CIPHER_STATE_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace rules {

class CipherState {
 public:
  // Runs the key schedule over the first 256 key bytes at most and starts the keystream
  // afresh; an empty key leaves the state as it is.
  constexpr void Schedule(const uint8_t* key, size_t length) {
    if (length == 0) return;
    i_ = 0;
    j_ = 0;
    for (size_t i = 0; i < 256; ++i) permutation_[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i) {
      j = static_cast<uint8_t>(j + permutation_[i] + key[i % length]);
      Swap(static_cast<uint8_t>(i), j);
    }
  }

  // XORs the next `count` bytes of the keystream over `source` into `destination` (the
  // two may be the same buffer); successive calls continue one keystream.
  constexpr void Apply(const uint8_t* source, uint8_t* destination, size_t count) {
    // The state lives in locals for the loop: writes through `destination` could alias the
    // members and would make the compiler store and reload them for every byte.
    std::array<uint8_t, 256> s = permutation_;
    uint8_t i = i_;
    uint8_t j = j_;
    for (size_t n = 0; n < count; ++n) {
      i = static_cast<uint8_t>(i + 1);
      const uint8_t si = s[i];
      j = static_cast<uint8_t>(j + si);
      const uint8_t sj = s[j];
      s[i] = sj;
      s[j] = si;
      destination[n] = source[n] ^ s[static_cast<uint8_t>(si + sj)];
    }
    permutation_ = s;
    i_ = i;
    j_ = j;
  }

 private:
  constexpr void Swap(uint8_t a, uint8_t b) {
    const uint8_t held = permutation_[a];
    permutation_[a] = permutation_[b];
    permutation_[b] = held;
  }

  std::array<uint8_t, 256> permutation_{};
  // The keystream's two positions.
  uint8_t i_ = 0;
  uint8_t j_ = 0;
};

// Enciphers or deciphers `count` bytes of `data` in place with a fresh state under the key.
constexpr void ApplyCipher(const uint8_t* key, size_t keyLength, uint8_t* data, size_t count) {
  CipherState state;
  state.Schedule(key, keyLength);
  state.Apply(data, data, count);
}

}  // namespace rules

#endif  // RULES_CIPHER_STATE_H_

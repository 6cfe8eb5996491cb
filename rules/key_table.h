// The built-in key table of the rules cipher: two blocks enciphered under the table key,
// deciphered in place once per process by PrepareKeyTable. Once deciphered, the 32-bit
// little-endian word at kKeyOffsetPosition gives the byte offset of the rules-file key, a
// zero-terminated UTF-16LE text. Only the cipher's set-up touches the table.

#ifndef RULES_KEY_TABLE_H_
#define RULES_KEY_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace rules::key_table {

inline constexpr size_t kFirstBlockSize = 4434;
inline constexpr size_t kSecondBlockSize = 900;
inline constexpr size_t kSize = kFirstBlockSize + kSecondBlockSize;
inline constexpr size_t kTableKeySize = 16;
inline constexpr size_t kKeyOffsetPosition = 28;

// RC4 key of both blocks.
extern const std::array<uint8_t, kTableKeySize> kTableKey;

// Both blocks, one after the other; enciphered until the set-up deciphers them.
extern std::array<uint8_t, kSize> g_table;

}  // namespace rules::key_table

#endif  // RULES_KEY_TABLE_H_

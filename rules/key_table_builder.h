// Compile-time construction of the enciphered key table from the cipher settings of the
// build (the generated settings source is its only user): filler bytes, the offset word and
// the rules-file key, each block then enciphered under the table key. Everything here runs
// in constant evaluation, so only the enciphered table reaches the binary.

#ifndef RULES_KEY_TABLE_BUILDER_H_
#define RULES_KEY_TABLE_BUILDER_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/cipher_state.h"
#include "rules/key_table.h"

namespace rules::key_table {

using Table = std::array<uint8_t, kSize>;
using TableKey = std::array<uint8_t, kTableKeySize>;

// Length of a zero-terminated UTF-16 text, terminator excluded.
constexpr size_t TextLength(const char16_t* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// True when the key text with its terminator fits the table at `offset`, clear of the
// offset word.
constexpr bool KeyFits(const char16_t* key, size_t offset) {
  const size_t bytes = 2 * (TextLength(key) + 1);
  const bool clearOfWord = offset >= kKeyOffsetPosition + 4 || offset + bytes <= kKeyOffsetPosition;
  return TextLength(key) > 0 && offset <= kSize && bytes <= kSize - offset && clearOfWord;
}

// The table in the clear: pseudo-random filler seeded from the table key, the offset word,
// and the key text as UTF-16LE with its terminator.
constexpr Table PlainTable(const char16_t* key, uint32_t offset, const TableKey& tableKey) {
  Table table{};
  uint32_t state = 0x9E3779B9u;
  for (uint8_t byte : tableKey) state = (state ^ byte) * 0x01000193u;
  for (uint8_t& byte : table) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<uint8_t>(state >> 24);
  }
  for (size_t i = 0; i < 4; ++i) {
    table[kKeyOffsetPosition + i] = static_cast<uint8_t>(offset >> (8 * i));
  }
  const size_t units = TextLength(key) + 1;
  for (size_t i = 0; i < units; ++i) {
    table[offset + 2 * i] = static_cast<uint8_t>(key[i] & 0xFF);
    table[offset + 2 * i + 1] = static_cast<uint8_t>(key[i] >> 8);
  }
  return table;
}

// The table as the module carries it: each block enciphered on its own.
constexpr Table EncipheredTable(const char16_t* key, uint32_t offset, const TableKey& tableKey) {
  Table table = PlainTable(key, offset, tableKey);
  ApplyCipher(tableKey.data(), tableKey.size(), table.data(), kFirstBlockSize);
  ApplyCipher(tableKey.data(), tableKey.size(), table.data() + kFirstBlockSize, kSecondBlockSize);
  return table;
}

}  // namespace rules::key_table

#endif  // RULES_KEY_TABLE_BUILDER_H_

#include "rules/super_fast_hash.h"

#include <string>

namespace rules {
namespace {

uint32_t Byte(std::string_view bytes, size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

uint32_t Pair(std::string_view bytes, size_t i) {
  return Byte(bytes, i) | (Byte(bytes, i + 1) << 8);
}

}  // namespace

uint32_t SuperFastHash(std::string_view bytes) {
  if (bytes.empty()) return 0;
  uint32_t hash = static_cast<uint32_t>(bytes.size());
  const size_t blocks = bytes.size() / 4;
  for (size_t block = 0; block < blocks; ++block) {
    const size_t i = block * 4;
    hash += Pair(bytes, i);
    hash ^= (Pair(bytes, i + 2) << 11) ^ (hash << 16);
    hash += hash >> 11;
  }
  const size_t tail = blocks * 4;
  switch (bytes.size() % 4) {
    case 3:
      hash += Pair(bytes, tail);
      hash ^= hash << 16;
      hash ^= Byte(bytes, tail + 2) << 18;
      hash += hash >> 11;
      break;
    case 2:
      hash += Pair(bytes, tail);
      hash ^= hash << 11;
      hash += hash >> 17;
      break;
    case 1:
      hash += Byte(bytes, tail);
      hash ^= hash << 10;
      hash += hash >> 1;
      break;
  }
  hash ^= hash << 3;
  hash += hash >> 5;
  hash ^= hash << 4;
  hash += hash >> 17;
  hash ^= hash << 25;
  hash += hash >> 6;
  return hash;
}

uint32_t ReversedSuperFastHash(std::string_view bytes) {
  const std::string reversed(bytes.rbegin(), bytes.rend());
  return SuperFastHash(reversed);
}

}  // namespace rules

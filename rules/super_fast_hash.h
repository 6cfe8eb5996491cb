// The 32-bit name hash of the location index: the well-known SuperFastHash, with its
// trailing bytes read as unsigned values, and the same hash over the bytes reversed.
// Pure functions; any thread may call them.

#ifndef RULES_SUPER_FAST_HASH_H_
#define RULES_SUPER_FAST_HASH_H_

#include <cstdint>
#include <string_view>

namespace rules {

// Hash of the bytes; 0 for no bytes.
uint32_t SuperFastHash(std::string_view bytes);

// Hash of the bytes taken last to first; 0 for no bytes.
uint32_t ReversedSuperFastHash(std::string_view bytes);

}  // namespace rules

#endif  // RULES_SUPER_FAST_HASH_H_

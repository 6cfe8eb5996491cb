// The slot of a virtual operation in its class's table, read from the operation's member
// pointer as the Itanium C++ ABI represents it (the byte offset in the table, plus one).
// Counted as the system's tables count: the destructor is one slot, although this ABI
// gives it two entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vntest {

template <class Member>
size_t SlotOf(Member member) {
  static_assert(sizeof(Member) == 2 * sizeof(uintptr_t), "an Itanium member pointer");
  uintptr_t raw[2];
  std::memcpy(raw, &member, sizeof raw);
  const size_t entry = (raw[0] - 1) / sizeof(void*);
  return entry - 1;  // the destructor's second entry
}

}  // namespace vntest

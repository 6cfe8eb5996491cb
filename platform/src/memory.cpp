// GlobalAlloc and GlobalFree over the C heap.
#include "winplat/memory.h"

#include <cstdlib>

#include "internal.h"

void* GlobalAlloc(UINT flags, size_t bytes) {
  void* block = (flags & GMEM_ZEROINIT) != 0 ? std::calloc(bytes == 0 ? 1 : bytes, 1)
                                             : std::malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) winplat::internal::FailWith(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

void* GlobalFree(void* block) {
  std::free(block);
  return nullptr;
}

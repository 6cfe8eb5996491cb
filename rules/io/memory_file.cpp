#include "rules/io/memory_file.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "frame/trace.h"

VN_TRACE_UNIT(0x7d4e2a61, 0x0bf3, 0x4c58, 0x9a, 0x71, 0x3e, 0xc6, 0x15, 0x82, 0xd9, 0x4f);

namespace rules {
namespace {

// Runs `growth` of the buffer; false when memory is short or the size is beyond a vector's.
template <class Growth>
bool TryGrowing(Growth growth) {
  try {
    growth();
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

}  // namespace

MemoryFile MemoryFile::ForSizing() {
  MemoryFile file;
  file.sizingOnly_ = true;
  return file;
}

bool MemoryFile::WriteBytes(const void* data, size_t count) {
  if (readMode_) return false;
  if (count == 0) return true;
  if (sizingOnly_) {
    sizedBytes_ += count;
    return true;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  return TryGrowing([&] { buffer_.insert(buffer_.end(), bytes, bytes + count); });
}

bool MemoryFile::Reserve(size_t count) {
  if (readMode_) return false;
  if (sizingOnly_ || count <= buffer_.capacity() - buffer_.size()) return true;
  return TryGrowing([&] { buffer_.reserve(buffer_.size() + count); });
}

bool MemoryFile::StartReading(std::vector<uint8_t> stream) {
  if (stream.size() > UINT32_MAX) return false;
  length_ = static_cast<uint32_t>(stream.size());
  data_.assign(stream.begin(), stream.end());
  data_.push_back(0);
  position_ = 0;
  readMode_ = true;
  StartBudget();
  return true;
}

void MemoryFile::StartBudget() {
  budget_ = kBudgetAllowance + kBudgetPerStreamByte * length_;
  budgetSpent_ = false;
}

bool MemoryFile::Charge(uint64_t bytes) {
  if (bytes <= budget_) {
    budget_ -= bytes;
    return true;
  }
  if (!budgetSpent_) {
    VN_TRACE_ERROR(10, "MemoryFile::Read: the records outgrow the stream's memory budget", length_,
                   position_);
  }
  budgetSpent_ = true;
  budget_ = 0;
  return false;
}

}  // namespace rules

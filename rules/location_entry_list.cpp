#include "rules/location_entry_list.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

namespace rules {

LocationEntryList::LocationEntryList() : groups_{std::u16string()} {}

LocationEntry LocationEntryList::operator[](size_t position) const {
  const PackedEntry& packed = entries_[position];
  const auto start = nameBytes_.begin() + static_cast<std::ptrdiff_t>(NameStart(position));
  const auto end = nameBytes_.begin() + static_cast<std::ptrdiff_t>(NameEnd(position));
  LocationEntry entry;
  entry.Kind = packed.kind;
  if ((packed.name & kWideName) == 0) {
    entry.Name.assign(start, end);
  } else {
    entry.Name.reserve(static_cast<size_t>(end - start) / 2);
    for (auto byte = start; byte != end; byte += 2) {
      entry.Name.push_back(static_cast<char16_t>(byte[0] | byte[1] << 8));
    }
  }
  entry.RangeStart = packed.rangeStart;
  entry.RangeEnd = packed.rangeEnd;
  entry.Group = groups_[packed.group];
  return entry;
}

void LocationEntryList::push_back(const LocationEntry& entry) {
  const std::u16string& name = entry.Name;
  const bool wide =
      std::any_of(name.begin(), name.end(), [](char16_t unit) { return unit > 0xFF; });
  entries_.push_back(PackedEntry{nameBytes_.size() | (wide ? kWideName : 0), GroupOf(entry.Group),
                                 entry.Kind, entry.RangeStart, entry.RangeEnd});
  // Each insert below adds all of its bytes or none; the entry goes again when it fails.
  try {
    if (!wide) {
      // Every unit is below 0x100: each becomes its one byte.
      nameBytes_.insert(nameBytes_.end(), name.begin(), name.end());
    } else {
      std::vector<uint8_t> bytes;
      bytes.reserve(2 * name.size());
      for (const char16_t unit : name) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
      }
      nameBytes_.insert(nameBytes_.end(), bytes.begin(), bytes.end());
    }
  } catch (...) {
    entries_.pop_back();
    throw;
  }
}

void LocationEntryList::SetGroup(size_t position, const std::u16string& group) {
  entries_[position].group = GroupOf(group);
}

void LocationEntryList::clear() {
  entries_.clear();
  nameBytes_.clear();
  groups_.Assign({std::u16string()});
}

uint32_t LocationEntryList::GroupOf(const std::u16string& group) {
  if (const std::optional<size_t> known = groups_.Find(group)) return static_cast<uint32_t>(*known);
  if (groups_.size() > std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("LocationEntryList: too many groups");
  }
  return static_cast<uint32_t>(groups_.Append(group));
}

size_t LocationEntryList::NameStart(size_t position) const {
  return static_cast<size_t>(entries_[position].name & ~kWideName);
}

size_t LocationEntryList::NameEnd(size_t position) const {
  return position + 1 < entries_.size() ? NameStart(position + 1) : nameBytes_.size();
}

}  // namespace rules

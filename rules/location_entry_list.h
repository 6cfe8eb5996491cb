// LocationEntryList, the location entries of a rule list in the order they were added.
// The entries are kept packed: the names one after the other in one pool, one byte per
// code unit where a name allows it, and each group text once however many entries share
// it, so a list of a hundred thousand names costs little more than their text. Elements
// are handed out as LocationEntry values. A plain value; one thread at a time.

#ifndef RULES_LOCATION_ENTRY_LIST_H_
#define RULES_LOCATION_ENTRY_LIST_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>

#include "rules/indexed_list.h"
#include "rules/location_entry.h"

namespace rules {

class LocationEntryList {
 public:
  // Walks the entries in order, yielding each as a LocationEntry value.
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = LocationEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = LocationEntry;

    LocationEntry operator*() const { return (*list_)[position_]; }
    const_iterator& operator++() {
      ++position_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++position_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return position_ == other.position_; }
    bool operator!=(const const_iterator& other) const { return position_ != other.position_; }

   private:
    friend class LocationEntryList;
    const_iterator(const LocationEntryList* list, size_t position)
        : list_(list), position_(position) {}

    const LocationEntryList* list_;
    size_t position_;
  };

  LocationEntryList();

  // The number of entries.
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // The entry at `position` (< size()).
  LocationEntry operator[](size_t position) const;

  // The entries from the first added to the last.
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  // Appends a copy of `entry`.
  void push_back(const LocationEntry& entry);

  // Gives the entry at `position` (< size()) the group `group`.
  void SetGroup(size_t position, const std::u16string& group);

  // Removes every entry.
  void clear();

 private:
  struct PackedEntry {
    // Where the name starts in `nameBytes_`, with kWideName set when it is stored with two
    // bytes per unit. It ends where the next entry's name starts.
    uint64_t name;
    // Position of the group text in `groups_`; 0 is the empty group.
    uint32_t group;
    int32_t kind;
    uint32_t rangeStart;
    uint32_t rangeEnd;
  };
  static constexpr uint64_t kWideName = uint64_t{1} << 63;

  // The position of `group` in `groups_`, entered when new.
  uint32_t GroupOf(const std::u16string& group);

  // Where the name of the entry at `position` starts and ends in `nameBytes_`.
  size_t NameStart(size_t position) const;
  size_t NameEnd(size_t position) const;

  std::deque<PackedEntry> entries_;
  // The names: a name whose units are all below 0x100 as one byte per unit, any other as
  // two bytes per unit, low byte first. Blocks of a deque never move, so the pool grows
  // without copying what it holds.
  std::deque<uint8_t> nameBytes_;
  IndexedList<std::u16string> groups_;
};

}  // namespace rules

#endif  // RULES_LOCATION_ENTRY_LIST_H_

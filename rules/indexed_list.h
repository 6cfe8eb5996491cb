// An append-only list of names that finds the first position of a name through a hash
// index kept beside it, so looking names up stays constant time however long the list
// grows. The index holds positions only (open addressing over the names' hashes), so a
// name is stored once. A plain value; one thread at a time.

#ifndef RULES_INDEXED_LIST_H_
#define RULES_INDEXED_LIST_H_

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace rules {

template <class Name>
class IndexedList {
 public:
  IndexedList() = default;
  IndexedList(std::initializer_list<Name> names) { Assign(std::vector<Name>(names)); }

  // The names in order.
  const std::vector<Name>& Items() const { return items_; }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const Name& operator[](size_t position) const { return items_[position]; }

  // The position of the first name equal to `name`, if any.
  std::optional<size_t> Find(const Name& name) const {
    if (slots_.empty()) return std::nullopt;
    for (size_t slot = HomeSlot(name);; slot = NextSlot(slot)) {
      const size_t position = slots_[slot];
      if (position == kFreeSlot) return std::nullopt;
      if (items_[position] == name) return position;
    }
  }

  // Appends `name` and returns its position.
  size_t Append(Name name) {
    const bool known = Find(name).has_value();
    items_.push_back(std::move(name));
    const size_t position = items_.size() - 1;
    if (!known) Index(position);
    return position;
  }

  // Replaces the whole list. The index is sized for all the names at once and each name
  // is hashed once.
  void Assign(std::vector<Name> names) {
    items_ = std::move(names);
    slots_.clear();
    indexed_ = 0;
    if (items_.empty()) return;
    size_t slotCount = kFirstSlotCount;
    while (slotCount < 2 * items_.size()) slotCount *= 2;
    slots_.assign(slotCount, kFreeSlot);
    for (size_t i = 0; i < items_.size(); ++i) IndexFirst(i);
  }

 private:
  static constexpr size_t kFreeSlot = static_cast<size_t>(-1);
  static constexpr size_t kFirstSlotCount = 16;

  size_t HomeSlot(const Name& name) const { return std::hash<Name>{}(name) & (slots_.size() - 1); }
  size_t NextSlot(size_t slot) const { return (slot + 1) & (slots_.size() - 1); }

  // Enters the first occurrence of a name; the slots stay at most half full.
  void Index(size_t position) {
    if (2 * (indexed_ + 1) > slots_.size()) Grow();
    Place(position);
    ++indexed_;
  }

  void Grow() {
    const std::vector<size_t> old = std::move(slots_);
    slots_.assign(old.empty() ? kFirstSlotCount : 2 * old.size(), kFreeSlot);
    for (const size_t position : old) {
      if (position != kFreeSlot) Place(position);
    }
  }

  // Enters `position` unless an equal name is indexed already, in one probe; the slots
  // must have room.
  void IndexFirst(size_t position) {
    const Name& name = items_[position];
    size_t slot = HomeSlot(name);
    for (; slots_[slot] != kFreeSlot; slot = NextSlot(slot)) {
      if (items_[slots_[slot]] == name) return;
    }
    slots_[slot] = position;
    ++indexed_;
  }

  // Puts `position` into the first free slot from its name's home slot on.
  void Place(size_t position) {
    size_t slot = HomeSlot(items_[position]);
    while (slots_[slot] != kFreeSlot) slot = NextSlot(slot);
    slots_[slot] = position;
  }

  std::vector<Name> items_;
  // A power-of-two table of positions in `items_`, kFreeSlot where none.
  std::vector<size_t> slots_;
  // How many positions the slots hold.
  size_t indexed_ = 0;
};

}  // namespace rules

#endif  // RULES_INDEXED_LIST_H_

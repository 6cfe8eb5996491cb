// An append-only list of names that finds the first position of a name through a hash
// map kept beside it, so looking names up stays constant time however long the list
// grows. A plain value; one thread at a time.

#ifndef RULES_INDEXED_LIST_H_
#define RULES_INDEXED_LIST_H_

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <unordered_map>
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
    const auto found = firstPosition_.find(name);
    if (found == firstPosition_.end()) return std::nullopt;
    return found->second;
  }

  // Appends `name` and returns its position.
  size_t Append(Name name) {
    firstPosition_.emplace(name, items_.size());
    items_.push_back(std::move(name));
    return items_.size() - 1;
  }

  // Replaces the whole list.
  void Assign(std::vector<Name> names) {
    items_ = std::move(names);
    firstPosition_.clear();
    for (size_t i = 0; i < items_.size(); ++i) firstPosition_.emplace(items_[i], i);
  }

 private:
  std::vector<Name> items_;
  std::unordered_map<Name, size_t> firstPosition_;
};

}  // namespace rules

#endif  // RULES_INDEXED_LIST_H_

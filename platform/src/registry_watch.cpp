#include "registry_watch.h"

#include <algorithm>

#include "internal.h"
#include "winplat/handles.h"
#include "winplat/registry.h"
#include "winplat/sync.h"

namespace winplat::registry {
namespace {

bool Fires(const Watch& watch, const Change& change) {
  if (change.bits & kKeyDeleted) return change.path == watch.path;
  if ((change.bits & watch.filter) == 0) return false;
  return change.path == watch.path || (watch.subtree && IsBelow(change.path, watch.path));
}

}  // namespace

EventRef EventRef::Duplicate(HANDLE event) {
  return EventRef(internal::DuplicateLocalHandle(event));
}

EventRef& EventRef::operator=(EventRef&& other) noexcept {
  if (this != &other) {
    Reset();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void EventRef::Signal() const {
  if (handle_) SetEvent(handle_);
}

void EventRef::Reset() {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
}

void WatchList::Arm(Watch watch) {
  auto same = std::find_if(watches_.begin(), watches_.end(), [&](const Watch& armed) {
    return armed.key == watch.key && armed.callerEvent == watch.callerEvent;
  });
  if (same != watches_.end()) {
    *same = std::move(watch);
  } else {
    watches_.push_back(std::move(watch));
  }
}

void WatchList::CloseKey(uintptr_t key, std::vector<EventRef>* fired) {
  Remove([&](const Watch& watch) { return watch.key == key; }, fired);
}

void WatchList::Forget() {
  for (auto& watch : watches_) watch.event.Forget();
  watches_.clear();
}

int64_t WatchList::OldestArming() const {
  if (watches_.empty()) return 0;
  return std::min_element(watches_.begin(), watches_.end(),
                          [](const Watch& a, const Watch& b) { return a.armedAt < b.armedAt; })
      ->armedAt;
}

void WatchList::Fire(const Change& change, int64_t sequence, std::vector<EventRef>* fired) {
  Remove(
      [&](const Watch& w) { return Fires(w, change) && (sequence == 0 || sequence > w.armedAt); },
      fired);
}

void WatchList::FireAll(std::vector<EventRef>* fired) {
  Remove([](const Watch&) { return true; }, fired);
}

template <typename Predicate>
void WatchList::Remove(const Predicate& removed, std::vector<EventRef>* fired) {
  auto firing = std::stable_partition(watches_.begin(), watches_.end(),
                                      [&](const Watch& watch) { return !removed(watch); });
  for (auto watch = firing; watch != watches_.end(); ++watch) {
    fired->push_back(std::move(watch->event));
  }
  watches_.erase(firing, watches_.end());
}

}  // namespace winplat::registry

// The resources of a resource module, read once from the bytes of its zip container and
// immutable afterwards, so any thread may read them. Not part of the public API.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "winplat/types.h"

namespace winplat::internal {

// A resource type or name: a number, or a text kept in upper case. Texts order before
// numbers, each ascending, which is the order the enumerations report.
struct ResourceId {
  std::u16string text;  // empty for a number
  uint16_t number = 0;

  bool IsNumber() const { return text.empty(); }
  bool operator<(const ResourceId& other) const;
};

// The id a caller's argument names: a number below 0x10000, "#<number>", or a text. None
// for null, an empty text, or "#" followed by anything but a number from 1 to 65535.
std::optional<ResourceId> ResourceIdFromArgument(const WCHAR* argument);

struct Resource {
  std::vector<uint8_t> data;
};

class ResourceContainer {
 public:
  using Names = std::map<ResourceId, Resource>;
  using Types = std::map<ResourceId, Names>;

  // True when the file begins as a zip container does.
  static bool LooksLikeContainer(const uint8_t* head, size_t size);

  // Reads the container in `file`. 0 on success; ERROR_BAD_EXE_FORMAT for a container
  // that is malformed (bad zip, entry names outside the naming rule, duplicates, data
  // that fails its check) or whose inflated data would pass a budget bounded by the
  // file's own size.
  DWORD Read(const std::vector<uint8_t>& file);

  const Types& types() const { return types_; }

  // The resource, or null.
  const Resource* Find(const ResourceId& type, const ResourceId& name) const;

  // True when `resource` is one of this container's.
  bool Owns(const void* resource) const { return owned_.count(resource) != 0; }

 private:
  Types types_;
  std::set<const void*> owned_;
};

}  // namespace winplat::internal

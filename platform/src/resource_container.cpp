// Reading resource containers with libzip, from one buffer that is checked as it is read.
#include "resource_container.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "winplat/resources.h"
#include "winplat/text.h"

namespace winplat::internal {
namespace {

// Inflated data may be at most this many times the container's size (plus a little), and
// never more than the cap, so a small hostile file cannot claim much memory.
constexpr uint64_t kInflationFactor = 64;
constexpr uint64_t kInflationAllowance = 1 << 20;
constexpr uint64_t kInflationCap = 256u << 20;
constexpr zip_int64_t kMaxEntries = 65535;

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::optional<uint16_t> ParseNumber(std::u16string_view digits) {
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  uint32_t value = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  if (value == 0 || value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// One part of an entry name: "#<number>" or a text without '#' at its start.
std::optional<ResourceId> ParsePart(std::u16string_view part) {
  if (part.empty()) return std::nullopt;
  ResourceId id;
  if (part[0] == u'#') {
    const std::optional<uint16_t> number = ParseNumber(part.substr(1));
    if (!number) return std::nullopt;
    id.number = *number;
    return id;
  }
  id.text = ToUpper(part);
  return id;
}

// Reads entry `index` whole into `data`, within `budget` bytes (lowered by its size).
bool ReadEntry(zip_t* archive, zip_uint64_t index, uint64_t& budget, std::vector<uint8_t>& data) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
    return false;
  }
  if (stat.size > budget) return false;
  budget -= stat.size;
  std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, index, 0));
  if (!file) return false;
  data.resize(static_cast<size_t>(stat.size));
  size_t done = 0;
  while (done < data.size()) {
    const zip_int64_t got = zip_fread(file.get(), data.data() + done, data.size() - done);
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  // A read past the declared size must find the end, which also checks the CRC.
  uint8_t extra;
  return zip_fread(file.get(), &extra, 1) == 0;
}

}  // namespace

bool ResourceId::operator<(const ResourceId& other) const {
  if (IsNumber() != other.IsNumber()) return !IsNumber();
  return IsNumber() ? number < other.number : text < other.text;
}

std::optional<ResourceId> ResourceIdFromArgument(const WCHAR* argument) {
  if (argument == nullptr) return std::nullopt;
  if (IS_INTRESOURCE(argument)) {
    ResourceId id;
    id.number = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(argument));
    return id;
  }
  return ParsePart(std::u16string_view(argument, WideLength(argument)));
}

bool ResourceContainer::LooksLikeContainer(const uint8_t* head, size_t size) {
  static const uint8_t kLocalHeader[] = {'P', 'K', 3, 4};
  static const uint8_t kEmptyArchive[] = {'P', 'K', 5, 6};
  return size >= 4 && (std::memcmp(head, kLocalHeader, 4) == 0 ||
                       std::memcmp(head, kEmptyArchive, 4) == 0);
}

DWORD ResourceContainer::Read(const std::vector<uint8_t>& file) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(file.data(), file.size(), 0, &error);
  if (source == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  std::unique_ptr<zip_t, ZipCloser> archive(
      zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  zip_error_fini(&error);
  if (!archive) {
    zip_source_free(source);
    return ERROR_BAD_EXE_FORMAT;
  }
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0 || count > kMaxEntries) return ERROR_BAD_EXE_FORMAT;
  uint64_t budget = std::min(kInflationCap, file.size() * kInflationFactor + kInflationAllowance);
  for (zip_int64_t index = 0; index < count; ++index) {
    const char* rawName = zip_get_name(archive.get(), static_cast<zip_uint64_t>(index), 0);
    std::u16string name;
    if (rawName == nullptr || !StrictUtf8ToWide(rawName, &name)) return ERROR_BAD_EXE_FORMAT;
    const size_t slash = name.find(u'/');
    if (slash == std::u16string::npos) return ERROR_BAD_EXE_FORMAT;
    const std::optional<ResourceId> type = ParsePart(std::u16string_view(name).substr(0, slash));
    const std::optional<ResourceId> resourceName =
        ParsePart(std::u16string_view(name).substr(slash + 1));
    if (!type || !resourceName || name.find(u'/', slash + 1) != std::u16string::npos) {
      return ERROR_BAD_EXE_FORMAT;
    }
    Names& names = types_[*type];
    if (names.count(*resourceName) != 0) return ERROR_BAD_EXE_FORMAT;
    Resource& resource = names[*resourceName];
    if (!ReadEntry(archive.get(), static_cast<zip_uint64_t>(index), budget, resource.data)) {
      return ERROR_BAD_EXE_FORMAT;
    }
    owned_.insert(&resource);
  }
  return ERROR_SUCCESS;
}

const Resource* ResourceContainer::Find(const ResourceId& type, const ResourceId& name) const {
  const auto names = types_.find(type);
  if (names == types_.end()) return nullptr;
  const auto resource = names->second.find(name);
  return resource == names->second.end() ? nullptr : &resource->second;
}

}  // namespace winplat::internal

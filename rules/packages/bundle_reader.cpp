// Reading the rule-file bundle: deciphering, inflating under the bound, and cutting the
// plain form into its files with every length checked against the bytes left.

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string_view>

#include "frame/trace.h"
#include "rules/io/rule_files.h"
#include "rules/packages/rule_bundle.h"
#include "rules/rules_cipher.h"

VN_TRACE_UNIT(0x9e3a6b14, 0xf258, 0x4a07, 0xb1, 0xcd, 0x34, 0x8f, 0x62, 0x0b, 0xe9, 0x5a);

namespace rules {
namespace {

// The first output room offered, as a multiple of the input; text compresses about so.
constexpr size_t kFirstRoomFactor = 4;
constexpr size_t kSmallestRoom = 64 * 1024;
// zlib counts in 32-bit sizes: input and output are handed over in slices of this size.
constexpr size_t kLargestSlice = std::numeric_limits<uInt>::max();

// Reads the little-endian lengths and the items of a plain bundle, never past its end.
class BundleCursor {
 public:
  BundleCursor(const uint8_t* bytes, size_t length) : bytes_(bytes), left_(length) {}

  bool ReadU32(uint32_t& value) {
    if (left_ < 4) return false;
    value = uint32_t{bytes_[0]} | uint32_t{bytes_[1]} << 8 | uint32_t{bytes_[2]} << 16 |
            uint32_t{bytes_[3]} << 24;
    Advance(4);
    return true;
  }

  // One item: its length, then that many bytes.
  bool ReadItem(std::string_view& item) {
    uint32_t length = 0;
    if (!ReadU32(length) || length > left_) return false;
    item = std::string_view(reinterpret_cast<const char*>(bytes_), length);
    Advance(length);
    return true;
  }

 private:
  void Advance(size_t count) {
    bytes_ += count;
    left_ -= count;
  }

  const uint8_t* bytes_;
  size_t left_;
};

// Ends an inflate stream on every path.
struct InflateStream {
  InflateStream() { initialized = inflateInit(&stream) == Z_OK; }
  ~InflateStream() {
    if (initialized) inflateEnd(&stream);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;

  z_stream stream{};
  bool initialized = false;
};

}  // namespace

bool InflateBundle(const uint8_t* compressed, size_t size, std::vector<uint8_t>& plain,
                   size_t limit) {
  InflateStream inflater;
  if (!inflater.initialized) return false;
  z_stream& stream = inflater.stream;
  // One byte beyond the bound shows a stream that would pass it.
  const size_t roomLimit = limit + 1;
  std::vector<uint8_t> output(
      std::min(roomLimit, std::max(kSmallestRoom, size * kFirstRoomFactor)));
  size_t consumed = 0;
  size_t produced = 0;
  for (;;) {
    if (produced == output.size()) {
      if (output.size() == roomLimit) {
        VN_TRACE_ERROR(10, "InflateBundle: bundle too large");
        return false;
      }
      output.resize(std::min(roomLimit, output.size() * 2));
    }
    const size_t inputSlice = std::min(size - consumed, kLargestSlice);
    const size_t outputSlice = std::min(output.size() - produced, kLargestSlice);
    stream.next_in = const_cast<Bytef*>(compressed + consumed);
    stream.avail_in = static_cast<uInt>(inputSlice);
    stream.next_out = output.data() + produced;
    stream.avail_out = static_cast<uInt>(outputSlice);
    const int result = inflate(&stream, Z_NO_FLUSH);
    consumed += inputSlice - stream.avail_in;
    produced += outputSlice - stream.avail_out;
    if (result == Z_STREAM_END) break;
    if (result != Z_OK) {
      VN_TRACE_ERROR(11, "InflateBundle: not a complete zlib stream", result);
      return false;
    }
  }
  if (produced > limit) {
    VN_TRACE_ERROR(12, "InflateBundle: bundle too large");
    return false;
  }
  output.resize(produced);
  plain = std::move(output);
  return true;
}

bool SplitBundle(const uint8_t* bytes, size_t length, std::vector<BundleFile>& files) {
  if (bytes == nullptr || length == 0) return false;
  BundleCursor cursor(bytes, length);
  uint32_t count = 0;
  if (!cursor.ReadU32(count)) {
    VN_TRACE_ERROR(13, "SplitBundle: no file count");
    return false;
  }
  std::vector<BundleFile> split;
  for (uint32_t index = 0; index < count; ++index) {
    std::string_view name;
    std::string_view data;
    if (!cursor.ReadItem(name) || !cursor.ReadItem(data)) {
      VN_TRACE_ERROR(14, "SplitBundle: file runs past the end", index, count);
      return false;
    }
    if (!name.empty() && !data.empty()) split.push_back({std::string(name), std::string(data)});
  }
  files = std::move(split);
  return true;
}

bool ReadBundleFile(const std::string& path, std::vector<BundleFile>& files) {
  std::string packed;
  if (!ReadWholeFile(path, packed)) return false;
  auto* bytes = reinterpret_cast<uint8_t*>(packed.data());
  if (!Decrypt(bytes, packed.size())) {
    VN_TRACE_ERROR(15, "ReadBundleFile: cannot decipher", path);
    return false;
  }
  std::vector<uint8_t> plain;
  return InflateBundle(bytes, packed.size(), plain) &&
         SplitBundle(plain.data(), plain.size(), files);
}

}  // namespace rules

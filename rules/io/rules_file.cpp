// The rules file on disk: the 32-bit little-endian length of the rules stream, then the
// stream compressed by zlib at its default level and enciphered with the rules cipher.

#include <zlib.h>

#include <algorithm>
#include <new>

#include "frame/trace.h"
#include "rules/io/memory_file.h"
#include "rules/io/scoped_file.h"
#include "rules/rules_cipher.h"
#include "rules/scoped_execution_timer.h"
#include "winplat/lasterror.h"

VN_TRACE_UNIT(0x3f6d81c2, 0x94ab, 0x4e57, 0xa3, 0x0c, 0x7e, 0x21, 0xd8, 0x95, 0x4b, 0x16);

namespace rules {
namespace {

constexpr size_t kLengthFieldBytes = 4;
// Deflate packs at most 1,032 bytes into one byte of its output.
constexpr uint64_t kMaxInflateRatio = 1032;

void PutLength(uint32_t length, uint8_t* bytes) {
  for (size_t i = 0; i < kLengthFieldBytes; ++i) bytes[i] = static_cast<uint8_t>(length >> (8 * i));
}

uint32_t GetLength(const uint8_t* bytes) {
  uint32_t length = 0;
  for (size_t i = 0; i < kLengthFieldBytes; ++i) length |= uint32_t{bytes[i]} << (8 * i);
  return length;
}

// The largest stream that `compressedSize` bytes can hold, within the format's bound.
uint64_t LargestStreamFor(uint64_t compressedSize) {
  const uint64_t inflatable = compressedSize * kMaxInflateRatio;
  return inflatable < MemoryFile::kMaxStreamLength ? inflatable : MemoryFile::kMaxStreamLength;
}

// Makes a byte array of `size` bytes, left for the caller to fill; false when memory is
// short.
bool Allocate(ByteBuffer& bytes, size_t size) {
  try {
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// A compressed stream held in blocks of at most kBlockBytes, so that no buffer is sized
// for the stream's whole length before its compressed length is known.
using Blocks = std::vector<std::vector<uint8_t>>;
constexpr size_t kBlockBytes = size_t{256} << 10;

// Appends a block of `size` bytes; false when memory is short.
bool AddBlock(Blocks& blocks, size_t size) {
  try {
    blocks.emplace_back(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Compresses `data` exactly as zlib's one-shot compression at the default level does,
// into blocks of at most `limit` bytes in all. Z_OK, Z_BUF_ERROR when the result does not
// fit `limit`, Z_MEM_ERROR when memory is short, or another zlib error.
int CompressInBlocks(const uint8_t* data, uint32_t size, size_t limit, Blocks& blocks) {
  z_stream stream{};
  int result = deflateInit(&stream, Z_DEFAULT_COMPRESSION);
  if (result != Z_OK) return result;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = size;
  size_t total = 0;
  while (result == Z_OK) {
    const size_t room = std::min(kBlockBytes, limit - total);
    if (room == 0) {
      result = Z_BUF_ERROR;
      break;
    }
    if (!AddBlock(blocks, room)) {
      result = Z_MEM_ERROR;
      break;
    }
    stream.next_out = blocks.back().data();
    stream.avail_out = static_cast<uInt>(room);
    result = deflate(&stream, Z_FINISH);
    blocks.back().resize(room - stream.avail_out);
    total += blocks.back().size();
  }
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return result;
  // The last block is seldom full; it keeps only what it holds.
  blocks.back().shrink_to_fit();
  return Z_OK;
}

// Writes the length field and the enciphered blocks beside `path` and renames them over
// it; a failure leaves any earlier file as it was.
bool WriteRulesFile(const std::string& path, uint32_t length, const Blocks& blocks) {
  ReplacingFile file(path);
  if (!file.IsOpen()) {
    VN_TRACE_ERROR(10, "MemoryFile::SaveFile: cannot create", path, GetLastError());
    return false;
  }
  uint8_t lengthField[kLengthFieldBytes];
  PutLength(length, lengthField);
  bool written = file.Write(lengthField, sizeof(lengthField));
  for (const std::vector<uint8_t>& block : blocks) {
    written = written && file.Write(block.data(), block.size());
  }
  if (written && file.Commit()) return true;
  VN_TRACE_ERROR(11, "MemoryFile::SaveFile: cannot write", path, GetLastError());
  return false;
}

}  // namespace

bool MemoryFile::SaveFile(const std::string& path) {
  if (buffer_.size() > kMaxStreamLength) {
    VN_TRACE_ERROR(12, "MemoryFile::SaveFile: stream too long",
                   static_cast<uint32_t>(buffer_.size() >> 20));
    return false;
  }
  length_ = static_cast<uint32_t>(buffer_.size());
  // The compressed stream must not be longer than the stream itself.
  Blocks compressed;
  const int zlibResult = CompressInBlocks(buffer_.data(), length_, length_, compressed);
  if (zlibResult == Z_MEM_ERROR) {
    VN_TRACE_ERROR(13, "MemoryFile::SaveFile: out of memory", length_);
    return false;
  }
  if (zlibResult != Z_OK) {
    VN_TRACE_ERROR(14, "MemoryFile::SaveFile: compression failed", zlibResult);
    return false;
  }
  PiecewiseEncipherer cipher;
  if (!cipher.Start()) {
    VN_TRACE_ERROR(15, "MemoryFile::SaveFile: cannot encipher");
    return false;
  }
  for (std::vector<uint8_t>& block : compressed) cipher.Apply(block.data(), block.size());
  return WriteRulesFile(path, length_, compressed);
}

bool MemoryFile::LoadFile(const std::string& path) {
  CScopedExecutionTimer timer(u"MemoryFile::LoadFile");
  data_.clear();
  length_ = 0;
  position_ = 0;
  readMode_ = true;

  ScopedFile file = ScopedFile::OpenForReading(path, false);
  if (!file.IsOpen()) {
    VN_TRACE_ERROR(16, "MemoryFile::LoadFile: cannot open", path, GetLastError());
    return false;
  }
  uint8_t lengthField[kLengthFieldBytes];
  size_t got = 0;
  if (!file.Read(lengthField, sizeof(lengthField), got) || got != sizeof(lengthField)) {
    VN_TRACE_ERROR(17, "MemoryFile::LoadFile: cannot read the length", path,
                   static_cast<uint32_t>(got));
    return false;
  }
  const uint32_t length = GetLength(lengthField);
  uint64_t fileSize = 0;
  if (!file.Size(fileSize) || fileSize < kLengthFieldBytes) {
    VN_TRACE_ERROR(18, "MemoryFile::LoadFile: cannot take the size", path, GetLastError());
    return false;
  }
  // A saved stream never compresses to more than its own length.
  const uint64_t compressedSize = fileSize - kLengthFieldBytes;
  if (compressedSize > kMaxStreamLength || length > LargestStreamFor(compressedSize)) {
    VN_TRACE_ERROR(19, "MemoryFile::LoadFile: length beyond what the data can hold", path, length);
    return false;
  }
  ByteBuffer compressed;
  if (!Allocate(compressed, static_cast<size_t>(compressedSize) + 1) ||
      !Allocate(data_, size_t{length} + 1)) {
    VN_TRACE_ERROR(20, "MemoryFile::LoadFile: out of memory", path, length);
    return false;
  }
  if (!file.Read(compressed.data(), compressedSize, got) || got != compressedSize) {
    VN_TRACE_ERROR(21, "MemoryFile::LoadFile: cannot read the data", path,
                   static_cast<uint32_t>(got));
    return false;
  }
  file.Close();
  if (!Decrypt(compressed.data(), compressedSize)) {
    VN_TRACE_ERROR(22, "MemoryFile::LoadFile: cannot decipher", path);
    return false;
  }

  CScopedExecutionTimer uncompressTimer(u"MemoryFile::LoadFile uncompress data");
  uLongf decompressedSize = length;
  const int zlibResult =
      uncompress(data_.data(), &decompressedSize, compressed.data(), compressedSize);
  if (zlibResult != Z_OK) {
    VN_TRACE_ERROR(23, "MemoryFile::LoadFile: decompression failed", path, zlibResult);
    return false;
  }
  if (decompressedSize != length) {
    VN_TRACE_ERROR(24, "MemoryFile::LoadFile: stream shorter than its length", path,
                   static_cast<uint32_t>(decompressedSize));
    return false;
  }
  length_ = length;
  StartBudget();
  return true;
}

}  // namespace rules

/*
 * Turns commands into bytes and back, and moves bytes over a socket. EncodeCommand and
 * DecodeCommand mirror each other field by field, so a change of order or width must be made in
 * both. The payload does not contain its own length: the sender puts it in front with
 * EncodeNumber, and the receiver reads it first to know how much to ask of ReadAll.
 */
#include "framework/vnIPC/wire.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vnLib/Values.h"
#include "winplat/machine.h"
#include "winplat/text.h"

namespace vnipc {
namespace {

// The name becomes a file name, so the separator '/' must stay out of this set to keep the socket
// inside its folder.
bool IsNameCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_' || c == u'-' || c == u'.';
}

// Reads the payload front to back; every read fails past the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Number(uint32_t* value) {
    // at_ never passes the end, so the subtraction cannot wrap, whereas at_ plus a large size
    // could.
    if (bytes_.size() - at_ < 4) return false;
    *value = DecodeNumber(reinterpret_cast<const unsigned char*>(bytes_.data() + at_));
    at_ += 4;
    return true;
  }
  bool Bytes(void* out, size_t size) {
    if (bytes_.size() - at_ < size) return false;
    std::memcpy(out, bytes_.data() + at_, size);
    at_ += size;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

bool DecodeElement(Reader& reader, Element* element) {
  if (!reader.Number(&element->index) || !reader.Number(&element->type) ||
      element->index > kMaxIndex) {
    return false;
  }
  switch (element->type) {
    case kValueBool:
    case kValueDword:
      return reader.Number(&element->number);
    case kValueString: {
      uint32_t chars = 0;
      if (!reader.Number(&chars) || chars > kMaxStringChars) return false;
      // The count was checked first, so this allocates at most 8192 bytes.
      std::string bytes(chars * 2, '\0');
      if (!reader.Bytes(bytes.data(), bytes.size())) return false;
      element->text.resize(chars);
      for (uint32_t i = 0; i < chars; ++i) {
        // Low byte first: AC 20 gives 0x20AC. The casts to unsigned char keep a byte such as AC
        // from turning negative and setting the upper bits.
        element->text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                                 static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

std::optional<std::filesystem::path> ChannelSocketPath(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxChannelName) return std::nullopt;
  for (const char16_t c : name) {
    if (!IsNameCharacter(c)) return std::nullopt;
  }
  if (name == u"." || name == u"..") return std::nullopt;
  return winplat::MachinePath(winplat::kRuntimeFolder) / "ipc" /
         (winplat::WideToUtf8(name) + ".sock");
}

std::string EncodeNumber(uint32_t value) {
  std::string bytes(4, '\0');
  // Lowest byte first: 0x1234 becomes 34 12 00 00.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

uint32_t DecodeNumber(const unsigned char* bytes) {
  // The top byte is widened to unsigned before the shift because failure codes set the highest
  // bit: 05 40 00 80 gives 0x80004005.
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

std::optional<std::string> EncodeCommand(const Command& command) {
  if (command.elements.size() > kMaxElements) return std::nullopt;
  // The ID is copied as it lies in memory, and DecodeCommand copies it back the same way.
  std::string payload(reinterpret_cast<const char*>(&command.id), sizeof(command.id));
  payload += EncodeNumber(static_cast<uint32_t>(command.elements.size()));
  for (const Element& element : command.elements) {
    payload += EncodeNumber(element.index) + EncodeNumber(element.type);
    if (element.type == kValueString) {
      if (element.text.size() > kMaxStringChars) return std::nullopt;
      payload += EncodeNumber(static_cast<uint32_t>(element.text.size()));
      for (const char16_t c : element.text) {
        payload.push_back(static_cast<char>(c & 0xFF));
        payload.push_back(static_cast<char>(c >> 8));
      }
    } else {
      payload += EncodeNumber(element.number);
    }
  }
  // Parts within their own bounds can still be too much together. A string of 4096 characters
  // takes 12 + 8192 = 8204 bytes; after the 20 bytes of ID and count, seven fit, while eight make
  // 65652, over the 65536 allowed.
  if (payload.size() > kMaxFrameBytes) return std::nullopt;
  return payload;
}

std::optional<Command> DecodeCommand(std::string_view payload) {
  Reader reader(payload);
  Command command;
  uint32_t count = 0;
  if (!reader.Bytes(&command.id, sizeof(command.id)) || !reader.Number(&count) ||
      count > kMaxElements) {
    return std::nullopt;
  }
  command.elements.resize(count);
  for (Element& element : command.elements) {
    if (!DecodeElement(reader, &element)) return std::nullopt;
  }
  // Bytes left over after the last element make the whole payload invalid.
  if (!reader.AtEnd()) return std::nullopt;
  return command;
}

void SetSocketTimeouts(int fd, int seconds) {
  // The limit applies to each single send or read, not to a whole frame.
  const timeval timeout{seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // No SIGPIPE when the peer has gone.
    const ssize_t written = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // send may take only part of the bytes, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool ReadAll(int fd, void* buffer, size_t size) {
  auto* at = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t got = read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    // Zero is the end of the stream; a time-out arrives as a negative result. Bytes already read
    // stay in the buffer, so its content is of use only after true.
    if (got <= 0) return false;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace vnipc

// The wire form of the stand-in IPC library, shared by vnIPC.dll and its client: where a
// channel's socket lies, and how a command and its answer travel over it.
//
// A channel "NAME" listens on the Unix stream socket "runtime/ipc/NAME.sock" of the
// machine root. The client sends one frame per command: a 32-bit length (at most
// kMaxFrameBytes) and that many bytes of payload: the 16-byte command ID, a 32-bit
// element count (at most kMaxElements), then per element its 32-bit index (at most
// kMaxIndex), its 32-bit type code (kValueBool, kValueDword or kValueString of
// IValueArray) and its value: 32 bits for a bool or DWORD, a 32-bit character count (at
// most kMaxStringChars) and the UTF-16 characters for a string. The channel answers with
// the 32-bit HRESULT of the handler. Every number is little-endian. Pure functions; any
// thread may call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TalGuid.h"

namespace vnipc {

inline constexpr uint32_t kMaxFrameBytes = 64 * 1024;
inline constexpr uint32_t kMaxElements = 64;
inline constexpr uint32_t kMaxIndex = 1023;
inline constexpr uint32_t kMaxStringChars = 4096;
// The longest channel name; names are letters, digits, '_', '-' and '.'.
inline constexpr size_t kMaxChannelName = 64;

// One element of a command's data.
struct Element {
  uint32_t index = 0;
  uint32_t type = 0;  // kValueBool, kValueDword or kValueString
  uint32_t number = 0;
  std::u16string text;
};

struct Command {
  _TALGUID id{};
  std::vector<Element> elements;
};

// The socket of channel `name` under the current machine root; nothing for a name that
// is empty, too long or holds another character.
std::optional<std::filesystem::path> ChannelSocketPath(std::u16string_view name);

// The payload of `command` (without the length); nothing when it breaks a bound.
std::optional<std::string> EncodeCommand(const Command& command);

// The command of `payload`; nothing unless the payload is exactly one well-formed
// command within the bounds.
std::optional<Command> DecodeCommand(std::string_view payload);

// Gives the socket `fd` send and receive time-outs of `seconds`.
void SetSocketTimeouts(int fd, int seconds);

// The 4 little-endian bytes of `value`, and back.
std::string EncodeNumber(uint32_t value);
uint32_t DecodeNumber(const unsigned char* bytes);

// Writes all of `bytes` to the socket `fd`; false on an error or a time-out.
bool WriteAll(int fd, std::string_view bytes);
// Reads exactly `size` bytes from the socket `fd` into `buffer`; false at the end of the
// stream, on an error or a time-out.
bool ReadAll(int fd, void* buffer, size_t size);

}  // namespace vnipc

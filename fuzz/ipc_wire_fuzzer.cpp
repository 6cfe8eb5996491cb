// A command frame of the IPC library's wire form, decoded as a channel decodes what a
// client sends; a command that decodes encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "framework/vnIPC/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view payload(reinterpret_cast<const char*>(data), size);
  const std::optional<vnipc::Command> command = vnipc::DecodeCommand(payload);
  if (!command) return 0;
  const std::optional<std::string> encoded = vnipc::EncodeCommand(*command);
  if (!encoded || *encoded != payload) std::abort();
  return 0;
}

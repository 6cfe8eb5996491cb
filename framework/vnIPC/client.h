// The client side of the stand-in IPC library: sends one command to a channel of the
// current machine root and waits for the handler's answer, as the product's browser
// add-ins do. For tests and tools; any thread may call.
#pragma once

#include <string_view>

#include "framework/vnIPC/wire.h"
#include "winplat/types.h"

namespace vnipc {

// Sends `command` to channel `name`: S_OK with the handler's HRESULT in *answer;
// HRESULT_FROM_WIN32(2) when nobody listens on the channel; E_INVALIDARG for a bad name
// or a command beyond the bounds; E_FAIL when the connection breaks or times out.
HRESULT SendCommand(std::u16string_view name, const Command& command, HRESULT* answer);

}  // namespace vnipc

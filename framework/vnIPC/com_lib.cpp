/*
 * Creates a separate channel object on each successful call, even for a name used before, and
 * clears the caller's pointer before the name is checked.
 */
#include "framework/vnIPC/com_lib.h"

#include "framework/shared/no_throw.h"
#include "framework/vnIPC/channel.h"

namespace vnipc {

HRESULT CComLib::OpenChannel(const char16_t* name, vnIPC::IChannel** channel) {
  if (channel == nullptr) return E_INVALIDARG;
  *channel = nullptr;
  if (name == nullptr) return E_INVALIDARG;
  return vnframework::NoThrow(E_OUTOFMEMORY, [&] {
    *channel = CChannel::Create(name);
    return *channel != nullptr ? S_OK : E_OUTOFMEMORY;
  });
}

}  // namespace vnipc

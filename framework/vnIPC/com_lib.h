// The stand-in IPC library's entry object (IComLib of vnIPC.dll): hands out channels by
// name. It keeps no state, so any thread may call it.
#pragma once

#include "frame/object_base.h"
#include "vnIPC/IComLib.h"

namespace vnipc {

class CComLib : public CTalObject<vnIPC::IComLib, vnIPC::IID_ComLib> {
 public:
  // A new channel object named `name`: S_OK; E_INVALIDARG for a null argument;
  // E_OUTOFMEMORY. The name is checked when the channel starts listening.
  HRESULT OpenChannel(const char16_t* name, vnIPC::IChannel** channel) override;
};

}  // namespace vnipc

// The framework's IPC library (object IID_ComLib in vnIPC.dll): named channels on which
// other processes of the machine send commands. A channel carries each command, an ID
// and its data (an IValueArray), to the handler registered for that ID and sends the
// handler's HRESULT back. Handlers run on the library's own threads, possibly several at
// once; the library identifies the process that sent the command being handled. Any
// thread may call.
#pragma once

#include <cstdint>

#include "ITalBase.h"
#include "ITalOwner.h"
#include "winplat/types.h"

namespace vnIPC {

// {A0AA42A0-DC12-40F2-B3C3-A15013C20569}
inline constexpr _TALGUID IID_CommandHandler = {
    0xA0AA42A0, 0xDC12, 0x40F2, {0xB3, 0xC3, 0xA1, 0x50, 0x13, 0xC2, 0x05, 0x69}};
// {DD607EDE-E669-44B3-9A23-D0EAB41A2F57}, object ID and interface ID alike.
inline constexpr _TALGUID IID_ComLib = {
    0xDD607EDE, 0xE669, 0x44B3, {0x9A, 0x23, 0xD0, 0xEA, 0xB4, 0x1A, 0x2F, 0x57}};
// {5C1E0B7A-93D4-4F28-8E61-B2A7D04C39F5}
inline constexpr _TALGUID IID_Channel = {
    0x5C1E0B7A, 0x93D4, 0x4F28, {0x8E, 0x61, 0xB2, 0xA7, 0xD0, 0x4C, 0x39, 0xF5}};

// The receiver of the commands of one ID.
class ICommandHandler : public ITalBase {
 public:
  // Slot 3. Carries out command `commandId` with `data` (an object answering
  // IValueArray, or null); its result goes back to the sender. The two numbers are 0.
  virtual HRESULT OnCommand(const _TALGUID* commandId, uint32_t reserved1, ITalBase* data,
                            uint32_t reserved2) = 0;
  // Slots 4 to 6. The owner operations.
  virtual ITalOwner* GetOwner() = 0;
  virtual VNRESULT SetOwner(ITalOwner* owner) = 0;
  virtual VNRESULT LockAndSetOwner(ITalOwner* owner) = 0;

 protected:
  ~ICommandHandler() = default;
};

class IChannel : public ITalBase {
 public:
  // Slot 3. Sends the commands of `commandId` to `handler` once listening. The channel
  // holds no reference: the handler unregisters before it goes.
  virtual HRESULT RegisterHandler(const _TALGUID* commandId, ICommandHandler* handler) = 0;
  // Slot 4. Ends the handler of `commandId`; returns once no command runs in it.
  virtual HRESULT UnregisterHandler(const _TALGUID* commandId) = 0;
  // Slot 5. Starts taking commands from other processes.
  virtual HRESULT StartListening() = 0;
  // Slot 6. Stops taking commands; returns once every connection is closed.
  virtual HRESULT StopListening() = 0;
  // Slot 7. The security identifier of the user of the process whose command the calling
  // thread is handling, with its terminator, in `buffer` of `chars` characters. E_FAIL
  // on a thread that handles no command of this channel, E_INVALIDARG when it does not
  // fit.
  virtual HRESULT GetSenderSid(char16_t* buffer, uint32_t chars) = 0;

 protected:
  ~IChannel() = default;
};

class IComLib : public ITalBase {
 public:
  // Slot 3. The channel `name` with one reference for the caller.
  virtual HRESULT OpenChannel(const char16_t* name, IChannel** channel) = 0;

 protected:
  ~IComLib() = default;
};

}  // namespace vnIPC

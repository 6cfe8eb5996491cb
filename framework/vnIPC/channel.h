// A channel of the stand-in IPC library. While listening it owns the channel's Unix
// socket (wire.h): one thread accepts connections, and each connection (at most
// kMaxConnections at once) gets a thread that reads its commands, asks the kernel who
// sent them (SO_PEERCRED, the user mapped to its SID), hands each to the handler of its
// ID as an IValueArray of the core module and writes the handler's answer back. Every
// operation locks the channel's state, so any thread may call; handlers run on the
// connection threads and must not call StopListening or UnregisterHandler themselves.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/object_base.h"
#include "framework/vnIPC/wire.h"
#include "vnIPC/IComLib.h"

namespace vnipc {

class CChannel : public CTalObject<vnIPC::IChannel, vnIPC::IID_Channel> {
 public:
  static constexpr size_t kMaxConnections = 16;

  // A new channel `name` with one reference for the caller; null when memory ran out.
  static vnIPC::IChannel* Create(std::u16string name) noexcept;

  // S_OK; E_INVALIDARG for a null argument; HRESULT_FROM_WIN32(183) when the ID has a
  // handler already.
  HRESULT RegisterHandler(const _TALGUID* commandId, vnIPC::ICommandHandler* handler) override;
  // S_OK once no command runs in the handler; HRESULT_FROM_WIN32(2) for an ID without one.
  HRESULT UnregisterHandler(const _TALGUID* commandId) override;
  // S_OK, also when listening already; E_INVALIDARG for a bad channel name;
  // HRESULT_FROM_WIN32(183) when another process listens on the channel; E_FAIL when the
  // socket cannot be made.
  HRESULT StartListening() override;
  // S_OK, also when not listening. Removes the socket.
  HRESULT StopListening() override;
  HRESULT GetSenderSid(char16_t* buffer, uint32_t chars) override;

 protected:
  // Stops listening before the channel goes.
  void PreDestroy() override;

 private:
  struct Handler {
    _TALGUID id;
    vnIPC::ICommandHandler* handler;
  };
  struct Connection {
    int fd;
    std::thread thread;
    bool done = false;
  };

  CChannel() = default;
  // Accepts connections until the stop pipe is written.
  void AcceptLoop(int listenFd, int stopFd);
  // Serves the commands of one connection until it closes.
  void Serve(Connection* connection);
  // The answer of the handler of `command`'s ID; E_FAIL when none is registered.
  HRESULT Dispatch(const Command& command, const std::u16string& sender);
  // Joins the threads of connections that ended; lock_ is held.
  void ReapConnections(std::unique_lock<std::mutex>& hold);

  std::u16string name_;
  std::mutex lock_;
  std::condition_variable idle_;               // a handler finished a command
  std::vector<Handler> handlers_;              // guarded by lock_
  std::vector<vnIPC::ICommandHandler*> busy_;  // one entry per command running; lock_
  std::list<Connection> connections_;          // guarded by lock_
  bool listening_ = false;                     // guarded by lock_
  std::filesystem::path socketPath_;
  int listenFd_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::thread acceptThread_;
};

}  // namespace vnipc

/*
 * Receives commands over a Unix socket and runs them in registered handlers. StartListening starts
 * AcceptLoop on its own thread, which starts a Serve thread per connection; Serve decodes a frame,
 * Dispatch finds and calls the handler, and the answer goes back on the same connection. The
 * handler list, the list of running handlers and the connections are shared under lock_, which is
 * not held while a handler runs. StopListening ends the accept thread first and the connections
 * after it, so no new connection can appear while the old ones are being joined.
 */
#include "framework/vnIPC/channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "frame/ref_ptr.h"
#include "framework/shared/no_throw.h"
#include "vnLib/CoreApi.h"
#include "vnLib/Values.h"
#include "winplat/registry.h"

namespace vnipc {
namespace {

using vnframework::NoThrow;

constexpr int kTimeoutSeconds = 10;
constexpr int kBacklog = 16;

// The channel and sender of the command the current thread is handling.
thread_local const CChannel* currentChannel = nullptr;
// Points at a string owned by Serve, so it is valid only while the handler runs on this thread;
// GetSenderSid reads it.
thread_local const std::u16string* currentSender = nullptr;

// Marks the calling thread as handling a command of `channel` from `sender` while it lives.
class SenderScope {
 public:
  SenderScope(const CChannel* channel, const std::u16string* sender) {
    currentChannel = channel;
    currentSender = sender;
  }
  ~SenderScope() {
    currentChannel = nullptr;
    currentSender = nullptr;
  }
  SenderScope(const SenderScope&) = delete;
  SenderScope& operator=(const SenderScope&) = delete;
};

bool ToAddress(const std::filesystem::path& path, sockaddr_un* address) {
  const std::string native = path.string();
  // The comparison is >= to leave room for the terminating zero: with the 108 bytes of Linux, a
  // path may have at most 107.
  if (native.size() >= sizeof(address->sun_path)) return false;
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, native.c_str(), native.size() + 1);
  return true;
}

// Clears the way for a new socket at `address`: S_OK when nothing is there or a socket
// nobody listens on was removed; 183 when another listener owns it; E_FAIL when something
// else lies there.
HRESULT ClaimSocketPath(const sockaddr_un& address) {
  struct stat status {};
  // lstat does not follow links, so a symbolic link counts as something else and is left in place.
  if (lstat(address.sun_path, &status) != 0) return errno == ENOENT ? S_OK : E_FAIL;
  if (!S_ISSOCK(status.st_mode)) return E_FAIL;
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return E_FAIL;
  // A socket file outlives the process that bound it. Only a connect that succeeds shows that
  // somebody still listens.
  const bool answered =
      connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(probe);
  if (answered) return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
  return unlink(address.sun_path) == 0 ? S_OK : E_FAIL;
}

// Fills `data` with the command's elements; false when the array refuses one.
bool Fill(IValueArray* data, const Command& command) {
  for (const Element& element : command.elements) {
    bool stored = false;
    switch (element.type) {
      case kValueBool:
        stored = data->SetBool(element.index, element.number != 0);
        break;
      case kValueDword:
        stored = data->SetDword(element.index, element.number);
        break;
      case kValueString:
        stored = data->SetString(element.index, element.text.c_str());
        break;
    }
    // One refused element, or a type outside the three cases, gives up the whole command, so a
    // handler does not see partial data.
    if (!stored) return false;
  }
  return true;
}

}  // namespace

vnIPC::IChannel* CChannel::Create(std::u16string name) noexcept {
  auto* channel = new (std::nothrow) CChannel;
  if (channel == nullptr) return nullptr;
  channel->name_ = std::move(name);
  channel->AddRef();
  return channel;
}

HRESULT CChannel::RegisterHandler(const _TALGUID* commandId, vnIPC::ICommandHandler* handler) {
  if (commandId == nullptr || handler == nullptr) return E_INVALIDARG;
  return NoThrow(E_OUTOFMEMORY, [&] {
    std::lock_guard<std::mutex> hold(lock_);
    for (const Handler& known : handlers_) {
      if (IsEqualTALGUID(known.id, *commandId)) return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
    }
    // The plain pointer is stored without an AddRef, so the handler must stay alive until
    // UnregisterHandler has returned.
    handlers_.push_back({*commandId, handler});
    return S_OK;
  });
}

HRESULT CChannel::UnregisterHandler(const _TALGUID* commandId) {
  if (commandId == nullptr) return E_INVALIDARG;
  std::unique_lock<std::mutex> hold(lock_);
  const auto found = std::find_if(handlers_.begin(), handlers_.end(), [&](const Handler& known) {
    return IsEqualTALGUID(known.id, *commandId);
  });
  if (found == handlers_.end()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  vnIPC::ICommandHandler* handler = found->handler;
  handlers_.erase(found);
  // The entry is already gone, so no new command can find it, and the wait covers those still
  // running. Entries are counted by handler, not by ID: a handler registered for two IDs is also
  // waited for while it runs a command of the other one.
  idle_.wait(hold, [&] { return std::count(busy_.begin(), busy_.end(), handler) == 0; });
  return S_OK;
}

HRESULT CChannel::StartListening() {
  return NoThrow(E_OUTOFMEMORY, [&]() -> HRESULT {
    std::lock_guard<std::mutex> hold(lock_);
    if (listening_) return S_OK;
    const std::optional<std::filesystem::path> path = ChannelSocketPath(name_);
    sockaddr_un address{};
    if (!path || !ToAddress(*path, &address)) return E_INVALIDARG;
    // Tried once per process and remembered, so a failed load also fails later calls. It comes
    // before the socket exists because Dispatch gets its arrays from vnLib.
    static const bool coreBound = vnLib::LoadCoreModule() != nullptr;
    if (!coreBound) return E_FAIL;
    // A folder only the service's user writes, so nobody else can plant a socket in it.
    std::error_code error;
    std::filesystem::create_directories(path->parent_path(), error);
    if (error || chmod(path->parent_path().c_str(), 0755) != 0) return E_FAIL;
    // bind fails on a path that exists, even one left by a dead process, so the old socket file
    // has to go first.
    const HRESULT claimed = ClaimSocketPath(address);
    if (FAILED(claimed)) return claimed;

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return E_FAIL;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
      // Another process can bind the path between the claim and this bind; that is reported like a
      // listener found earlier.
      const bool taken = errno == EADDRINUSE;
      close(fd);
      return taken ? HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS) : E_FAIL;
    }
    // Every user's add-ins may connect; the sender check is the handler's.
    if (chmod(address.sun_path, 0666) != 0 || listen(fd, kBacklog) != 0 ||
        pipe2(stopPipe_, O_CLOEXEC) != 0) {
      close(fd);
      unlink(address.sun_path);
      return E_FAIL;
    }
    listenFd_ = fd;
    socketPath_ = *path;
    // The loop gets both descriptors as arguments and so does not read the members that
    // StopListening resets.
    acceptThread_ = std::thread(&CChannel::AcceptLoop, this, listenFd_, stopPipe_[0]);
    listening_ = true;
    return S_OK;
  });
}

HRESULT CChannel::StopListening() {
  std::thread acceptor;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!listening_) return S_OK;
    listening_ = false;
    const char stop = 's';
    if (write(stopPipe_[1], &stop, 1) != 1) return E_FAIL;
    acceptor = std::move(acceptThread_);
  }
  // Joined without lock_, because AcceptLoop takes that lock for a new connection and could
  // otherwise never finish. The descriptors are closed only afterwards, so the loop cannot poll a
  // number that has been reused.
  acceptor.join();
  close(listenFd_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
  listenFd_ = stopPipe_[0] = stopPipe_[1] = -1;
  unlink(socketPath_.c_str());

  std::list<Connection> ending;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // shutdown wakes a thread blocked in a read or write but keeps the descriptor number taken
    // until that thread is joined.
    for (Connection& connection : connections_) shutdown(connection.fd, SHUT_RDWR);
    // splice moves the list nodes without copying them, so the Connection pointers held by the
    // Serve threads stay valid. The joins then run without lock_, which Serve needs to set done.
    ending.splice(ending.end(), connections_);
  }
  for (Connection& connection : ending) {
    connection.thread.join();
    close(connection.fd);
  }
  return S_OK;
}

HRESULT CChannel::GetSenderSid(char16_t* buffer, uint32_t chars) {
  if (currentChannel != this || currentSender == nullptr) return E_FAIL;
  // The terminating zero needs room too: the 8 characters of S-1-5-18 need chars to be at least 9.
  if (buffer == nullptr || currentSender->size() >= chars) return E_INVALIDARG;
  std::memcpy(buffer, currentSender->c_str(), (currentSender->size() + 1) * sizeof(char16_t));
  return S_OK;
}

void CChannel::PreDestroy() { StopListening(); }

void CChannel::AcceptLoop(int listenFd, int stopFd) {
  for (;;) {
    pollfd waits[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The stop pipe is looked at first, so a connection waiting at the same moment is no longer
    // accepted.
    if (waits[1].revents != 0) return;
    if ((waits[0].revents & POLLIN) == 0) continue;
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::unique_lock<std::mutex> hold(lock_);
    ReapConnections(hold);
    // Ended connections were reaped just before, so only unreaped ones count. With 16 of them the
    // new one is closed without an answer.
    const bool served = connections_.size() < kMaxConnections && NoThrow(false, [&] {
      SetSocketTimeouts(fd, kTimeoutSeconds);
      // The entry is added before its thread starts because the thread needs its address, which a
      // std::list keeps stable.
      connections_.push_back({fd, std::thread()});
      Connection* connection = &connections_.back();
      try {
        // lock_ is still held here, so even a connection that ends at once cannot be marked done
        // before its thread is stored.
        connection->thread = std::thread(&CChannel::Serve, this, connection);
      } catch (...) {
        // Without this, an entry with no thread would stay behind and a later join on it would
        // fail.
        connections_.pop_back();
        throw;
      }
      return true;
    });
    if (!served) close(fd);
  }
}

void CChannel::ReapConnections(std::unique_lock<std::mutex>&) {
  for (auto connection = connections_.begin(); connection != connections_.end();) {
    if (!connection->done) {
      ++connection;
      continue;
    }
    connection->thread.join();  // it has left Serve; it needs the lock no more
    close(connection->fd);
    connection = connections_.erase(connection);
  }
}

void CChannel::Serve(Connection* connection) {
  NoThrow(false, [&] {
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (getsockopt(connection->fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    // Looked up once per connection: all commands on it share the sender that the kernel recorded
    // for the peer.
    const std::u16string sender = winplat::SidFromUid(peer.uid);
    for (;;) {
      unsigned char length[4];
      // The receive time-out applies here as well, so a connection with no new command for ten
      // seconds ends like one the peer closed.
      if (!ReadAll(connection->fd, length, sizeof(length))) return true;
      const uint32_t bytes = DecodeNumber(length);
      // Checked before the buffer is allocated, so a received length can claim at most 65536
      // bytes. A longer frame ends the connection without an answer.
      if (bytes > kMaxFrameBytes) return false;
      std::string payload(bytes, '\0');
      if (!ReadAll(connection->fd, payload.data(), payload.size())) return false;
      const std::optional<Command> command = DecodeCommand(payload);
      // A malformed payload is answered with E_INVALIDARG and then ends the connection. An ID
      // without a handler is answered with E_FAIL and the next command is read.
      const HRESULT answer = command ? Dispatch(*command, sender) : E_INVALIDARG;
      if (!WriteAll(connection->fd, EncodeNumber(static_cast<uint32_t>(answer))) || !command) {
        return false;
      }
    }
  });
  // The peer sees the end now; the descriptor itself is closed once the thread is joined.
  shutdown(connection->fd, SHUT_RDWR);
  // Setting done is the last use of the entry: once the lock is released, ReapConnections may join
  // this thread and erase it.
  std::lock_guard<std::mutex> hold(lock_);
  connection->done = true;
}

HRESULT CChannel::Dispatch(const Command& command, const std::u16string& sender) {
  vnIPC::ICommandHandler* handler = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (const Handler& known : handlers_) {
      if (IsEqualTALGUID(known.id, command.id)) handler = known.handler;
    }
    if (handler == nullptr) return E_FAIL;
    // Added under the same lock as the lookup, so UnregisterHandler either removes the ID before
    // it is found or sees this command as running.
    busy_.push_back(handler);
  }
  CRefPtr<IValueArray> data;
  *data.Receive() = vnLib::CreateArrayObject();
  HRESULT answer = E_OUTOFMEMORY;
  // If the array cannot be made or filled, the handler is not called and the peer gets
  // E_OUTOFMEMORY.
  if (data && Fill(data.Get(), command)) {
    SenderScope scope(this, &sender);
    answer = handler->OnCommand(&command.id, 0, data.Get(), 0);
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Removes one entry only, since the same handler may be running commands on other connections.
    busy_.erase(std::find(busy_.begin(), busy_.end(), handler));
  }
  idle_.notify_all();
  return answer;
}

}  // namespace vnipc

/*
 * Makes one exchange per call on a fresh connection: it sends the length and payload together,
 * then blocks for the four-byte answer. Name, command and answer pointer are checked before a
 * socket is made, and the Socket object closes the descriptor on whichever path the call returns.
 */
#include "framework/vnIPC/client.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace vnipc {
namespace {

constexpr int kTimeoutSeconds = 10;

// Owns a socket.
class Socket {
 public:
  Socket() : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

HRESULT SendCommand(std::u16string_view name, const Command& command, HRESULT* answer) {
  const std::optional<std::filesystem::path> path = ChannelSocketPath(name);
  const std::optional<std::string> payload = EncodeCommand(command);
  if (!path || !payload || answer == nullptr) return E_INVALIDARG;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string native = path->string();
  if (native.size() >= sizeof(address.sun_path)) return E_INVALIDARG;
  std::memcpy(address.sun_path, native.c_str(), native.size() + 1);

  Socket connection;
  if (connection.get() < 0) return E_FAIL;
  // Set before connect because on Linux the send time-out also limits a connect that waits for
  // room in the listener's queue.
  SetSocketTimeouts(connection.get(), kTimeoutSeconds);
  if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  unsigned char reply[4];
  if (!WriteAll(connection.get(), EncodeNumber(static_cast<uint32_t>(payload->size())) + *payload) ||
      !ReadAll(connection.get(), reply, sizeof(reply))) {
    // This does not tell whether the handler ran: the answer may be lost after the command was
    // carried out.
    return E_FAIL;
  }
  *answer = static_cast<HRESULT>(DecodeNumber(reply));
  return S_OK;
}

}  // namespace vnipc

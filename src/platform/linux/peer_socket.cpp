#include "platform/peer_socket.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace brivanta::platform {

using core::Error;

namespace {

constexpr std::size_t kLargestMessage = 4096;
constexpr int kPeerSendWaitMs = 200;

Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path) {
        return Error::bad_input({fmt::format("套接字路径过长：{}", text), fmt::format("Socket path too long: {}", text)});
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

bool wait_readable(int fd, int timeout_ms) {
    pollfd entry{fd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeout_ms);
        if (ready >= 0) return ready > 0;
        if (errno != EINTR) return false;
    }
}

// Drops, uninterpreted, what a refused peer already sent: closing a socket with unread data resets
// the connection, and the peer would lose the refusal byte.
void discard_pending(int fd) {
    if (!wait_readable(fd, kPeerSendWaitMs)) return;
    std::uint8_t scratch[256];
    while (::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
    }
}

}  // namespace

Result<PeerListener> PeerListener::listen(const std::filesystem::path& path) {
    BRIVANTA_TRY(auto address, socket_address(path));
    core::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return Error::from_errno(errno, {"创建套接字", "Creating a socket"});
    // A socket file left by a process that crashed holds the name; nothing listens behind it.
    ::unlink(path.c_str());
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return Error::from_errno(errno, {fmt::format("绑定套接字“{}”", path.string()),
                                         fmt::format("Binding the socket \"{}\"", path.string())});
    }
    if (::listen(fd.get(), 8) != 0) {
        const int reason = errno;
        ::unlink(path.c_str());
        return Error::from_errno(reason, {"监听套接字", "Listening on a socket"});
    }
    return PeerListener(path, std::move(fd));
}

PeerListener::~PeerListener() {
    if (fd_) ::unlink(path_.c_str());
}

Result<std::optional<PeerMessage>> PeerListener::accept_one() {
    core::UniqueFd connection(::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) {
            return std::optional<PeerMessage>();
        }
        return Error::from_errno(errno, {"接受连接", "Accepting a connection"});
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer ||
        peer.uid != ::getuid()) {
        // Another user's process (or one the kernel cannot vouch for) gets a refusal and nothing
        // it sent is read.
        ++refused_;
        const std::uint8_t refused = kPeerRefused;
        (void)::send(connection.get(), &refused, 1, MSG_NOSIGNAL);
        discard_pending(connection.get());
        return std::optional<PeerMessage>();
    }
    if (!wait_readable(connection.get(), kPeerSendWaitMs)) return std::optional<PeerMessage>();
    std::vector<std::uint8_t> bytes(kLargestMessage);
    iovec data{bytes.data(), bytes.size()};
    // Room for one descriptor; the kernel closes any further ones it cannot deliver.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t received = ::recvmsg(connection.get(), &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (received < 0) return std::optional<PeerMessage>();
    core::UniqueFd attached;
    if (const cmsghdr* header = CMSG_FIRSTHDR(&message);
        header && header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
        header->cmsg_len == CMSG_LEN(sizeof(int))) {
        int fd = -1;
        std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
        attached.reset(fd);
    }
    bytes.resize(static_cast<std::size_t>(received));
    return std::optional<PeerMessage>(
        PeerMessage{std::move(bytes), peer.uid, peer.pid, std::move(connection), std::move(attached)});
}

void reply_to_peer(const PeerMessage& message, std::uint8_t answer) {
    (void)::send(message.connection.get(), &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

Result<std::uint8_t> send_peer_message(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                       int timeout_ms, int attach) {
    BRIVANTA_TRY(auto address, socket_address(path));
    core::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd) return Error::from_errno(errno, {"创建套接字", "Creating a socket"});
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return Error::from_errno(errno, {fmt::format("连接“{}”", path.string()), fmt::format("Connecting to \"{}\"", path.string())});
    }
    iovec data{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    if (attach >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &attach, sizeof attach);
    }
    if (::sendmsg(fd.get(), &message, MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
        return Error::from_errno(errno, {"发送请求", "Sending a request"});
    }
    if (!wait_readable(fd.get(), timeout_ms)) {
        return Error::timeout({"对方未在时限内应答", "The peer did not answer in time"});
    }
    std::uint8_t answer = 0;
    if (::recv(fd.get(), &answer, 1, 0) != 1) {
        return Error::io({"对方关闭连接而未应答", "The peer closed the connection without an answer"});
    }
    return answer;
}

}  // namespace brivanta::platform

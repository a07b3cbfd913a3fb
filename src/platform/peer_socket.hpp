#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"

namespace brivanta::platform {

using core::Result;

// One message that arrived on a `PeerListener`, with who sent it.
struct PeerMessage {
    std::vector<std::uint8_t> bytes;
    std::uint32_t uid = 0;
    std::int32_t pid = 0;
    core::UniqueFd connection;  // for the one-byte reply
    core::UniqueFd attached;    // a descriptor sent with the message, when one was
};

// A listening Unix SEQPACKET socket in the runtime folder that takes messages only from processes
// of this user: each connection's peer credentials (`SO_PEERCRED`) are read from the kernel, and a
// peer of another uid is answered with a refusal byte and closed before any byte of it is read.
// The socket file is unlinked when the listener drops.
class PeerListener {
public:
    static Result<PeerListener> listen(const std::filesystem::path& path);

    PeerListener(PeerListener&&) noexcept = default;
    PeerListener& operator=(PeerListener&&) noexcept = default;
    ~PeerListener();

    int fd() const { return fd_.get(); }
    const std::filesystem::path& path() const { return path_; }

    // Takes one pending connection without waiting: nullopt when none is pending, or when the
    // peer was refused (another uid) or sent nothing within 200 ms. `refused` counts refusals.
    Result<std::optional<PeerMessage>> accept_one();
    std::uint64_t refused() const { return refused_; }

private:
    PeerListener(std::filesystem::path path, core::UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}

    std::filesystem::path path_;
    core::UniqueFd fd_;
    std::uint64_t refused_ = 0;
};

inline constexpr std::uint8_t kPeerAccepted = 1;
inline constexpr std::uint8_t kPeerRefused = 0;

// Answers a message with one byte.
void reply_to_peer(const PeerMessage& message, std::uint8_t answer);

// Sends one message to the listener at `path` and waits up to `timeout_ms` for its one-byte
// answer: `kPeerAccepted`, `kPeerRefused`, or an error when the connection was refused, closed
// without an answer, or timed out. `attach`, when given, travels with the message (SCM_RIGHTS).
Result<std::uint8_t> send_peer_message(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                       int timeout_ms, int attach = -1);

}  // namespace brivanta::platform

#include "platform/clipboard_owner.hpp"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/file_io/unique_fd.hpp"
#include "core/little_endian.hpp"
#include "platform/clipboard_holder.hpp"
#include "platform/process.hpp"

namespace brivanta::platform {

namespace {

constexpr char kReady = 'R';
// The keeper's answer to a part of the content: it serves that part now.
constexpr char kPartHeld = 'P';
// The first byte of the message that names the content's MIME types before the content exists:
// then a little-endian 32-bit length and that many bytes of an encoded item list without bytes.
constexpr std::uint8_t kAnnounce = 'T';
constexpr std::uint32_t kMaxAnnounceBytes = 65536;
// How long the copying process waits for the owner to hold the selection.
constexpr int kOwnerStartMs = 10'000;

core::Error owner_failed() {
    return core::Error::unavailable({"剪贴板后台进程未能接管剪贴板",
                                     "The background clipboard owner could not take the clipboard"});
}

}  // namespace

Result<core::UniqueFd> sealed_clipboard_content(std::span<const ClipboardItem> items) {
    core::UniqueFd fd(::memfd_create("brivanta-clipboard", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd) return core::Error::from_errno(errno, {"创建剪贴板交接文件", "creating the clipboard hand-over file"});
    // Written from the items where they lie, in as few calls as the kernel takes: no buffer of
    // the whole content on the way, and no page faults of a mapping (half the time of filling
    // one for a capture's 10 MB).
    std::vector<std::uint8_t> fields;
    const auto pieces = clipboard_item_pieces(items, fields);
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (const auto piece : pieces) {
        if (!piece.empty()) vectors.push_back({const_cast<std::uint8_t*>(piece.data()), piece.size()});
    }
    for (std::size_t next = 0; next < vectors.size();) {
        const int count = static_cast<int>(std::min<std::size_t>(vectors.size() - next, IOV_MAX));
        const ssize_t wrote = ::writev(fd.get(), vectors.data() + next, count);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0)
            return core::Error::from_errno(wrote < 0 ? errno : EIO, {"写入剪贴板交接文件", "writing the clipboard hand-over file"});
        // A short write leaves the rest of a piece for the next call.
        for (auto left = static_cast<std::size_t>(wrote); left > 0;) {
            iovec& piece = vectors[next];
            const std::size_t taken = std::min(left, piece.iov_len);
            piece.iov_base = static_cast<std::uint8_t*>(piece.iov_base) + taken;
            piece.iov_len -= taken;
            left -= taken;
            if (piece.iov_len == 0) ++next;
        }
    }
    // Sealed, so the owner reads exactly what was copied whatever else holds the descriptor.
    if (::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0)
        return core::Error::from_errno(errno, {"封存剪贴板交接文件", "sealing the clipboard hand-over file"});
    return fd;
}

namespace {

// Not a signal when the copying process is gone already: its keeper goes on serving the copy.
void report(int fd, char answer) {
    while (::send(fd, &answer, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

// One byte with room for one descriptor (SCM_RIGHTS), the hand-over file's carrier both ways.
struct DescriptorMessage {
    DescriptorMessage() {
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    DescriptorMessage(const DescriptorMessage&) = delete;
    DescriptorMessage& operator=(const DescriptorMessage&) = delete;

    char byte = 0;
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
};

bool read_exactly(int fd, std::span<std::uint8_t> out) {
    while (!out.empty()) {
        const ssize_t got = ::read(fd, out.data(), out.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out = out.subspan(static_cast<std::size_t>(got));
    }
    return true;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return true;
}

// The rest of an announcement (its first byte read): the holder takes the selection for the
// named types. False when the message is malformed or the selection cannot be taken.
bool take_announced(int socket, ClipboardHolder& holder) {
    std::uint8_t length_bytes[4];
    if (!read_exactly(socket, length_bytes)) return false;
    const auto length = core::load_little_endian<std::uint32_t>(length_bytes);
    if (length == 0 || length > kMaxAnnounceBytes) return false;
    std::vector<std::uint8_t> list(length);
    if (!read_exactly(socket, list)) return false;
    const auto items = decode_clipboard_items(list);
    if (!items) return false;
    std::vector<std::string_view> types;
    for (const auto& item : *items) types.push_back(item.mime_type);
    return holder.promise(types).has_value();
}

// Standard input and output were the hand-over socket; the owner keeps neither.
void detach_standard_streams() {
    const core::UniqueFd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!null) return;
    ::dup2(null.get(), STDIN_FILENO);
    ::dup2(null.get(), STDOUT_FILENO);
}

int run_owner() {
    // Its own session: a terminal's hang-up or interrupt meant for the copying program does not
    // end the content the user just copied.
    ::setsid();
    // Connecting and preparing overlap the copying process's encoding.
    auto holder = ClipboardHolder::open();
    if (!holder) return 3;
    // The copying process's messages come on the socket that is our standard input, and the
    // holder's requests are answered while the content is awaited.
    for (HandOverStep step = HandOverStep::pending; step != HandOverStep::complete;) {
        if (!holder->dispatch()) return 2;
        pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {holder->file_descriptor(), POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return 2;
        }
        if ((waits[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        step = take_hand_over_message(STDIN_FILENO, *holder);
        if (step == HandOverStep::failed) {
            holder->release();  // a promise made for this copy is taken back
            return 2;
        }
    }
    detach_standard_streams();
    // Until another program takes the selection and no reader is left, or the display goes away.
    while (holder->dispatch() && (holder->holding() || holder->transferring())) {
        pollfd wait{holder->file_descriptor(), POLLIN, 0};
        const int ready = ::poll(&wait, 1, holder->transferring() ? kStalledClipboardTransferMs : -1);
        if (ready == 0) holder->drop_transfers();  // the readers stopped: nothing more to send
    }
    return 0;
}

}  // namespace

HandOverStep take_hand_over_message(int channel, ClipboardHolder& holder) {
    DescriptorMessage carrier;
    msghdr& message = carrier.message;
    ssize_t got = -1;
    do {
        got = ::recvmsg(channel, &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    // Closed without the content: the copy failed.
    if (got != 1) return HandOverStep::failed;
    const cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (!header) {
        const bool taken = static_cast<std::uint8_t>(carrier.byte) == kAnnounce && take_announced(channel, holder);
        return taken ? HandOverStep::pending : HandOverStep::failed;
    }
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS || header->cmsg_len != CMSG_LEN(sizeof(int)))
        return HandOverStep::failed;
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
    // The content of an announced copy may come in parts, each served as it arrives.
    core::UniqueFd content(fd);
    if (!(holder.awaiting() ? holder.hold_part(std::move(content)) : holder.hold(std::move(content)))) return HandOverStep::failed;
    if (holder.awaiting()) {
        report(channel, kPartHeld);
        return HandOverStep::pending;
    }
    report(channel, kReady);
    return HandOverStep::complete;
}

Result<ClipboardOwnerProgram> own_clipboard_owner_program() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return core::Error::from_errno(error.value(), {"查找本程序的位置", "Finding this program's location"});
    // The small owner program starts several times faster than a large program started again.
    auto lean = self.parent_path() / kClipboardOwnerProgramName;
    if (::access(lean.c_str(), X_OK) == 0) return ClipboardOwnerProgram{std::move(lean), {std::string(kClipboardOwnerArgument)}};
    return ClipboardOwnerProgram{std::move(self), {std::string(kClipboardOwnerArgument)}};
}

Result<std::pair<ClipboardOwnerLaunch, core::UniqueFd>> ClipboardOwnerLaunch::connected() {
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return core::Error::from_errno(errno, {"创建剪贴板交接通道", "creating the clipboard hand-over channel"});
    return std::pair{ClipboardOwnerLaunch(core::UniqueFd(ends[0])), core::UniqueFd(ends[1])};
}

Result<ClipboardOwnerLaunch> ClipboardOwnerLaunch::start(const ClipboardOwnerProgram& owner) {
    BRIVANTA_TRY(auto ends, connected());
    auto& [ours, theirs] = ends;
    BRIVANTA_TRY_VOID(start_detached({.program = owner.program,
                                      .arguments = owner.arguments,
                                      .environment_overrides = {},
                                      .standard_input = theirs.get(),
                                      .standard_output = theirs.get()}));
    return std::move(ours);
}

Result<void> ClipboardOwnerLaunch::announce(std::span<const std::string_view> mime_types) {
    if (!socket_) return owner_failed();
    std::vector<ClipboardItem> named;
    for (const auto type : mime_types) named.push_back({std::string(type), {}});
    const auto list = encode_clipboard_items(named);
    std::vector<std::uint8_t> message(5 + list.size());
    message[0] = kAnnounce;
    core::store_little_endian(message.data() + 1, static_cast<std::uint32_t>(list.size()));
    std::memcpy(message.data() + 5, list.data(), list.size());
    if (!write_all(socket_.get(), message)) return owner_failed();
    return core::ok();
}

namespace {

// Sends the items as one sealed hand-over file.
Result<void> send_content(int channel, std::span<const ClipboardItem> items) {
    BRIVANTA_TRY(const auto content, sealed_clipboard_content(items));
    DescriptorMessage carrier;
    msghdr& message = carrier.message;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    const int fd = content.get();
    std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    ssize_t sent = -1;
    do {
        sent = ::sendmsg(channel, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent != 1) return owner_failed();
    return core::ok();
}

// Waits for the keeper's answer `expected` to the content just sent. Its end closes without one
// when it could not take the selection or refused the content.
Result<void> await_answer(int channel, char expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOwnerStartMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return owner_failed();
        pollfd wait{channel, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return owner_failed();
        char answer = 0;
        const ssize_t got = ::read(channel, &answer, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got == 1 && answer == expected) return core::ok();
        return owner_failed();
    }
}

}  // namespace

Result<void> ClipboardOwnerLaunch::hand_over_part(std::span<const ClipboardItem> items) {
    if (!socket_) return owner_failed();
    auto sent = send_content(socket_.get(), items);
    if (sent) sent = await_answer(socket_.get(), kPartHeld);
    if (!sent) socket_.reset();  // the owner refuses its waiting readers
    return sent;
}

Result<void> ClipboardOwnerLaunch::hand_over(std::span<const ClipboardItem> items) {
    const core::UniqueFd channel = std::move(socket_);
    if (!channel) return owner_failed();
    BRIVANTA_TRY_VOID(send_content(channel.get(), items));
    return await_answer(channel.get(), kReady);
}

Result<void> start_clipboard_owner(std::span<const ClipboardItem> items,
                                   const ClipboardOwnerProgram& owner) {
    BRIVANTA_TRY(auto launch, ClipboardOwnerLaunch::start(owner));
    return launch.hand_over(items);
}

std::optional<int> clipboard_owner_mode(int argc, char** argv) {
    if (argc != 2 || argv[1] != kClipboardOwnerArgument) return std::nullopt;
    return run_owner();
}

}  // namespace brivanta::platform

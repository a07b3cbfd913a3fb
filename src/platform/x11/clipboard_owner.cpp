#include "platform/clipboard_owner.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <list>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_io/unique_fd.hpp"
#include "platform/process.hpp"
#include "platform/x11/connection.hpp"

namespace brivanta::platform {

namespace {

using x11::Connection;

constexpr char kReady = 'R';
// The owner's content: the payloads of one copy (the PNG alone is at most 256 MiB).
constexpr std::uint64_t kMaxContentBytes = 1ULL << 30;
// Items above this go out incrementally (INCR), in pieces of this size, so neither side holds a
// huge property in the server at once.
constexpr std::size_t kIncrementalPiece = 1 << 20;
// An incremental transfer whose reader stops deleting the property is dropped after this long.
constexpr int kStalledTransferMs = 10'000;
// How long the copying process waits for the owner to hold the selection.
constexpr int kOwnerStartMs = 10'000;

core::Error owner_failed() {
    return core::Error::unavailable({"剪贴板后台进程未能接管剪贴板",
                                     "The background clipboard owner could not take the clipboard"});
}

Result<core::UniqueFd> content_file(std::span<const ClipboardItem> items) {
    core::UniqueFd fd(::memfd_create("brivanta-clipboard", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd) return core::Error::from_errno(errno, {"创建剪贴板交接文件", "creating the clipboard hand-over file"});
    // Encoded straight into the file's pages: no buffer of the whole content on the way.
    const std::size_t size = encoded_clipboard_items_size(items);
    if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0)
        return core::Error::from_errno(errno, {"写入剪贴板交接文件", "writing the clipboard hand-over file"});
    void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (mapping == MAP_FAILED)
        return core::Error::from_errno(errno, {"写入剪贴板交接文件", "writing the clipboard hand-over file"});
    encode_clipboard_items_into(items, {static_cast<std::uint8_t*>(mapping), size});
    // Unmapped before sealing: a writable shared mapping would make the write seal fail.
    ::munmap(mapping, size);
    // Sealed, so the owner reads exactly what was copied whatever else holds the descriptor.
    ::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL);
    return fd;
}

// The content mapped from the owner's standard input.
class MappedContent {
public:
    static std::optional<MappedContent> map(int fd) {
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
            static_cast<std::uint64_t>(info.st_size) > kMaxContentBytes)
            return std::nullopt;
        const auto size = static_cast<std::size_t>(info.st_size);
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) return std::nullopt;
        return MappedContent(static_cast<const std::uint8_t*>(data), size);
    }
    MappedContent(MappedContent&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(other.size_) {}
    MappedContent& operator=(MappedContent&&) = delete;
    ~MappedContent() {
        if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    MappedContent(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    const std::uint8_t* data_;
    std::size_t size_;
};

struct OfferedItem {
    xcb_atom_t target;
    std::span<const std::uint8_t> bytes;
};

struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_atom_t target;
    std::span<const std::uint8_t> rest;
};

class SelectionOwner {
public:
    explicit SelectionOwner(Connection& connection) : connection_(connection), c_(connection.raw()) {}

    // The window and the atoms, made while the copying process is still encoding.
    bool prepare() {
        const auto clipboard = connection_.atom("CLIPBOARD");
        const auto targets = connection_.atom("TARGETS");
        const auto timestamp = connection_.atom("TIMESTAMP");
        const auto incr = connection_.atom("INCR");
        const auto stamp = connection_.atom("_BRIVANTA_CLIPBOARD_TIME");
        if (!clipboard || !targets || !timestamp || !incr || !stamp) return false;
        clipboard_ = *clipboard;
        targets_ = *targets;
        timestamp_ = *timestamp;
        incr_ = *incr;
        window_ = xcb_generate_id(c_);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, connection_.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        stamp_ = *stamp;
        xcb_flush(c_);
        return xcb_connection_has_error(c_) == 0;
    }

    // Reads a server timestamp and takes CLIPBOARD for `items`; true when it holds it. The time is
    // read now, not while preparing: a newer owner set meanwhile would make an older time fail.
    bool take(std::vector<OfferedItem> items) {
        items_ = std::move(items);
        // ICCCM wants a real time for the ownership: appending nothing to a property of our
        // window makes the server send one with the PropertyNotify.
        xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, stamp_, XCB_ATOM_INTEGER, 32, 0, nullptr);
        xcb_flush(c_);
        while (auto event = x11::own(xcb_wait_for_event(c_))) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (notify->window != window_ || notify->atom != stamp_) continue;
            owned_since_ = notify->time;
            break;
        }
        if (owned_since_ == XCB_CURRENT_TIME) return false;
        xcb_set_selection_owner(c_, window_, clipboard_, owned_since_);
        const auto owner = x11::own(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
        return owner && owner->owner == window_;
    }

    // Serves requests until the selection is taken by another client (and no transfer is left)
    // or the connection ends.
    void serve() {
        const int fd = xcb_get_file_descriptor(c_);
        const std::size_t max_request = std::size_t{xcb_get_maximum_request_length(c_)} * 4;
        piece_ = std::min(kIncrementalPiece, max_request > 1024 ? max_request - 1024 : 1024);
        while (xcb_connection_has_error(c_) == 0) {
            while (auto event = x11::own(xcb_poll_for_event(c_))) handle(*event);
            if (lost_ && transfers_.empty()) return;
            xcb_flush(c_);
            pollfd wait{fd, POLLIN, 0};
            const int ready = ::poll(&wait, 1, transfers_.empty() ? -1 : kStalledTransferMs);
            if (ready == 0) transfers_.clear();  // the readers stopped: nothing more to send
        }
    }

private:
    void handle(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7f) {
            case XCB_SELECTION_REQUEST:
                answer(reinterpret_cast<const xcb_selection_request_event_t&>(event));
                break;
            case XCB_SELECTION_CLEAR: {
                const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
                if (clear.selection == clipboard_ && clear.owner == window_) lost_ = true;
                break;
            }
            case XCB_PROPERTY_NOTIFY:
                continue_transfer(reinterpret_cast<const xcb_property_notify_event_t&>(event));
                break;
            default:
                break;
        }
    }

    bool offer(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target) {
        if (target == targets_) {
            std::vector<xcb_atom_t> list = {targets_, timestamp_};
            for (const auto& item : items_) list.push_back(item.target);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(list.size()), list.data());
            return true;
        }
        if (target == timestamp_) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32,
                                1, &owned_since_);
            return true;
        }
        const auto item = std::find_if(items_.begin(), items_.end(),
                                       [&](const OfferedItem& i) { return i.target == target; });
        if (item == items_.end()) return false;
        if (item->bytes.size() <= piece_) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, target, 8,
                                static_cast<std::uint32_t>(item->bytes.size()), item->bytes.data());
            return true;
        }
        // Incremental: the reader deletes the property after each piece, which we see as a
        // PropertyNotify on its window.
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, requestor, XCB_CW_EVENT_MASK, &events);
        const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(item->bytes.size(), UINT32_MAX));
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, incr_, 32, 1, &size);
        std::erase_if(transfers_, [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
        transfers_.push_back({requestor, property, target, item->bytes});
        return true;
    }

    void answer(const xcb_selection_request_event_t& request) {
        // Obsolete readers name no property: the target serves as one.
        const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
        const bool too_early = request.time != XCB_CURRENT_TIME && request.time < owned_since_;
        // Once another client owns the selection, its requests are that client's to answer.
        const bool served = request.selection == clipboard_ && !too_early && !lost_ &&
                            offer(request.requestor, property, request.target);
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = served ? property : XCB_NONE;
        xcb_send_event(c_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    }

    void continue_transfer(const xcb_property_notify_event_t& event) {
        if (event.state != XCB_PROPERTY_DELETE) return;
        const auto transfer = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
            return t.requestor == event.window && t.property == event.atom;
        });
        if (transfer == transfers_.end()) return;
        const auto piece = transfer->rest.first(std::min(transfer->rest.size(), piece_));
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, transfer->requestor, transfer->property,
                            transfer->target, 8, static_cast<std::uint32_t>(piece.size()), piece.data());
        transfer->rest = transfer->rest.subspan(piece.size());
        // The empty piece that ends the transfer has just been written.
        if (piece.empty()) transfers_.erase(transfer);
    }

    Connection& connection_;
    xcb_connection_t* c_;
    std::vector<OfferedItem> items_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE, targets_ = XCB_NONE, timestamp_ = XCB_NONE, incr_ = XCB_NONE;
    xcb_atom_t stamp_ = XCB_NONE;
    xcb_timestamp_t owned_since_ = XCB_CURRENT_TIME;
    std::size_t piece_ = kIncrementalPiece;
    std::list<Transfer> transfers_;
    bool lost_ = false;
};

void report_ready(int fd) {
    const char ready = kReady;
    while (::write(fd, &ready, 1) < 0 && errno == EINTR) {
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

// The hand-over file the copying process sends over the socket that is our standard input, once
// its payloads are ready; none when it closed the socket instead (its copy failed).
core::UniqueFd receive_content(int socket) {
    DescriptorMessage carrier;
    msghdr& message = carrier.message;
    ssize_t got = -1;
    do {
        got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got != 1) return {};
    const cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS ||
        header->cmsg_len != CMSG_LEN(sizeof(int)))
        return {};
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
    return core::UniqueFd(fd);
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
    auto connection = Connection::open();
    if (!connection) return 3;
    SelectionOwner owner(*connection);
    if (!owner.prepare()) return 3;
    const auto file = receive_content(STDIN_FILENO);
    if (!file) return 2;
    std::optional<MappedContent> content = MappedContent::map(file.get());
    if (!content) return 2;
    const auto items = decode_clipboard_items(content->bytes());
    if (!items) return 2;
    std::vector<OfferedItem> offered;
    for (const auto& item : *items) {
        const auto atom = connection->atom(item.mime_type);
        if (!atom) return 3;
        offered.push_back({*atom, item.bytes});
    }
    if (!owner.take(std::move(offered))) return 4;
    report_ready(STDOUT_FILENO);
    detach_standard_streams();
    owner.serve();
    return 0;
}

}  // namespace

Result<ClipboardOwnerProgram> own_clipboard_owner_program() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return core::Error::from_errno(error.value(), {"查找本程序的位置", "Finding this program's location"});
    return ClipboardOwnerProgram{std::move(self), {std::string(kClipboardOwnerArgument)}};
}

Result<ClipboardOwnerLaunch> ClipboardOwnerLaunch::start(const ClipboardOwnerProgram& owner) {
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return core::Error::from_errno(errno, {"创建剪贴板交接通道", "creating the clipboard hand-over channel"});
    core::UniqueFd ours(ends[0]);
    const core::UniqueFd theirs(ends[1]);
    BRIVANTA_TRY_VOID(start_detached({.program = owner.program,
                                      .arguments = owner.arguments,
                                      .environment_overrides = {},
                                      .standard_input = theirs.get(),
                                      .standard_output = theirs.get()}));
    return ClipboardOwnerLaunch(std::move(ours));
}

Result<void> ClipboardOwnerLaunch::hand_over(std::span<const ClipboardItem> items) {
    BRIVANTA_TRY(const auto content, content_file(items));
    const core::UniqueFd channel = std::move(socket_);
    if (!channel) return owner_failed();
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
        sent = ::sendmsg(channel.get(), &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent != 1) return owner_failed();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOwnerStartMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return owner_failed();
        pollfd wait{channel.get(), POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return owner_failed();
        char answer = 0;
        const ssize_t got = ::read(channel.get(), &answer, 1);
        if (got < 0 && errno == EINTR) continue;
        // The owner's end closes without a report when it could not take the selection.
        if (got == 1 && answer == kReady) return core::ok();
        return owner_failed();
    }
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

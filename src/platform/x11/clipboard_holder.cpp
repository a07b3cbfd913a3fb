#include "platform/clipboard_holder.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <list>
#include <utility>
#include <vector>

#include "platform/clipboard_owner.hpp"
#include "platform/x11/connection.hpp"

namespace brivanta::platform {

namespace {

using x11::Connection;

// The content of one copy: the payloads (the PNG alone is at most 256 MiB).
constexpr std::uint64_t kMaxContentBytes = 1ULL << 30;
// Items above this go out incrementally (INCR), in pieces of this size, so neither side holds a
// huge property in the server at once.
constexpr std::size_t kIncrementalPiece = 1 << 20;

core::Error bad_content() {
    return core::Error::bad_input({"剪贴板交接文件无效", "The clipboard hand-over file is not valid"});
}

core::Error not_taken() {
    return core::Error::unavailable({"未能取得剪贴板", "Could not take the clipboard"});
}

// A hand-over file mapped read-only. Its seals are what make the mapping safe to keep: a sender
// that could still shrink the file would turn a later read of ours into a SIGBUS.
class MappedContent {
public:
    static Result<std::shared_ptr<MappedContent>> map(int fd) {
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
            static_cast<std::uint64_t>(info.st_size) > kMaxContentBytes)
            return bad_content();
        constexpr int kNeededSeals = F_SEAL_SHRINK | F_SEAL_WRITE;
        const int seals = ::fcntl(fd, F_GET_SEALS);
        if (seals < 0 || (seals & kNeededSeals) != kNeededSeals) return bad_content();
        const auto size = static_cast<std::size_t>(info.st_size);
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) return core::Error::from_errno(errno, {"映射剪贴板交接文件", "mapping the clipboard hand-over file"});
        return std::make_shared<MappedContent>(static_cast<const std::uint8_t*>(data), size);
    }
    MappedContent(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    MappedContent(const MappedContent&) = delete;
    MappedContent& operator=(const MappedContent&) = delete;
    ~MappedContent() { ::munmap(const_cast<std::uint8_t*>(data_), size_); }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// An item offered under `target`; a promised one has no content until its part comes.
struct OfferedItem {
    xcb_atom_t target;
    std::span<const std::uint8_t> bytes;
    std::shared_ptr<const MappedContent> content;  // the mapping `bytes` lie in
};

struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_atom_t target;
    std::span<const std::uint8_t> rest;
    std::shared_ptr<const MappedContent> content;  // kept while its pieces go out
};

}  // namespace

class ClipboardHolder::State {
public:
    explicit State(Connection connection) : connection_(std::move(connection)), c_(connection_.raw()) {}

    // The window and the atoms, made before any content is ready.
    Result<void> prepare() {
        BRIVANTA_TRY(clipboard_, connection_.atom("CLIPBOARD"));
        BRIVANTA_TRY(targets_, connection_.atom("TARGETS"));
        BRIVANTA_TRY(timestamp_, connection_.atom("TIMESTAMP"));
        BRIVANTA_TRY(incr_, connection_.atom("INCR"));
        BRIVANTA_TRY(stamp_, connection_.atom("_BRIVANTA_CLIPBOARD_TIME"));
        window_ = xcb_generate_id(c_);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, connection_.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        const std::size_t max_request = std::size_t{xcb_get_maximum_request_length(c_)} * 4;
        piece_ = std::min(kIncrementalPiece, max_request > 1024 ? max_request - 1024 : 1024);
        xcb_flush(c_);
        return connection_.check_alive();
    }

    int file_descriptor() const { return connection_.file_descriptor(); }

    Result<void> hold(core::UniqueFd file, bool part) {
        if (part && !promised_) return bad_content();
        BRIVANTA_TRY(std::shared_ptr<const MappedContent> content, MappedContent::map(file.get()));
        BRIVANTA_TRY(const auto items, decode_clipboard_items(content->bytes()));
        std::vector<OfferedItem> offered;
        for (const auto& item : items) {
            BRIVANTA_TRY(const auto atom, connection_.atom(item.mime_type));
            offered.push_back({atom, item.bytes, content});
        }
        if (part) {
            // A part of the promised content: each of its items must be one still awaited.
            for (const auto& item : offered) {
                const auto slot = std::find_if(items_.begin(), items_.end(), [&](const OfferedItem& i) { return i.target == item.target; });
                if (slot == items_.end() || slot->content) return bad_content();
            }
        }
        // A promise that still holds the selection keeps it: its TARGETS answers stay true.
        if (!promised_ || lost_) BRIVANTA_TRY_VOID(take());
        if (part) {
            for (auto& item : offered) {
                *std::find_if(items_.begin(), items_.end(), [&](const OfferedItem& i) { return i.target == item.target; }) =
                    std::move(item);
            }
            promised_ = awaiting();
        } else {
            items_ = std::move(offered);
            promised_ = false;
        }
        lost_ = false;
        answer_waiting();
        serve_queued();
        return {};
    }

    bool awaiting() const {
        return std::any_of(items_.begin(), items_.end(), [](const OfferedItem& i) { return !i.content; });
    }

    Result<void> promise(std::span<const std::string_view> mime_types) {
        std::vector<OfferedItem> offered;
        for (const auto type : mime_types) {
            BRIVANTA_TRY(const auto atom, connection_.atom(type));
            offered.push_back({atom, {}, nullptr});
        }
        BRIVANTA_TRY_VOID(take());
        forget_content();
        items_ = std::move(offered);
        lost_ = false;
        promised_ = true;
        serve_queued();
        return {};
    }

    bool dispatch() {
        serve_queued();
        return xcb_connection_has_error(c_) == 0;
    }

    bool holding() const { return !items_.empty() && !lost_; }
    bool transferring() const { return !transfers_.empty(); }
    void drop_transfers() { transfers_.clear(); }

    void release() {
        const bool held = holding();
        lost_ = true;
        promised_ = false;
        forget_content();
        // Readers still waiting for a promised content get a refusal, not silence.
        for (const auto& request : std::exchange(waiting_, {})) notify(request, XCB_NONE);
        if (held) {
            // With our own time: a program that took the selection meanwhile keeps it.
            xcb_set_selection_owner(c_, XCB_NONE, clipboard_, owned_since_);
            // Requests the server passed on before it let the selection go are queued once this
            // round trip is back: they are refused now, so a reader never waits for an owner that
            // may be about to exit.
            connection_.sync();
        }
        serve_queued();
    }

private:
    // Reads a server timestamp and takes CLIPBOARD with it. The time is read now, not while
    // preparing: a newer owner set meanwhile would make an older time fail. Requests that arrive
    // while waiting are answered from the content held until now.
    Result<void> take() {
        // ICCCM wants a real time for the ownership: appending nothing to a property of our
        // window makes the server send one with the PropertyNotify.
        xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, stamp_, XCB_ATOM_INTEGER, 32, 0, nullptr);
        xcb_flush(c_);
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        while (time == XCB_CURRENT_TIME) {
            const auto event = x11::own(xcb_wait_for_event(c_));
            if (!event) return not_taken();
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->window == window_ && notify->atom == stamp_) {
                time = notify->time;
            } else {
                handle(*event);
            }
        }
        xcb_set_selection_owner(c_, window_, clipboard_, time);
        const auto owner = x11::own(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
        if (!owner || owner->owner != window_) return not_taken();
        owned_since_ = time;
        return {};
    }

    void serve_queued() {
        while (auto event = x11::own(xcb_poll_for_event(c_))) handle(*event);
        // Lost and no reader left: the content is nobody's any more (a promise's readers still wait
        // for theirs).
        if (lost_ && transfers_.empty() && !promised_) forget_content();
        xcb_flush(c_);
    }

    void forget_content() { items_.clear(); }

    void handle(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7f) {
            case XCB_SELECTION_REQUEST:
                answer(reinterpret_cast<const xcb_selection_request_event_t&>(event));
                break;
            case XCB_SELECTION_CLEAR: {
                // A clear from before our latest ownership (queued while we took it again) is old.
                const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
                if (clear.selection == clipboard_ && clear.owner == window_ && clear.time >= owned_since_) lost_ = true;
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
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1, &owned_since_);
            return true;
        }
        const auto item = std::find_if(items_.begin(), items_.end(), [&](const OfferedItem& i) { return i.target == target; });
        if (item == items_.end() || !item->content) return false;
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
        transfers_.push_back({requestor, property, target, item->bytes, item->content});
        return true;
    }

    // Obsolete readers name no property: the target serves as one.
    static xcb_atom_t property_of(const xcb_selection_request_event_t& request) {
        return request.property == XCB_NONE ? request.target : request.property;
    }

    // A promised item whose part has not come yet.
    bool promised_item(xcb_atom_t target) const {
        return promised_ && std::any_of(items_.begin(), items_.end(), [&](const OfferedItem& i) { return i.target == target && !i.content; });
    }

    void answer(const xcb_selection_request_event_t& request) {
        const xcb_atom_t property = property_of(request);
        const bool too_early = request.time != XCB_CURRENT_TIME && request.time < owned_since_;
        // Once another client owns the selection, its requests are that client's to answer.
        const bool ours = request.selection == clipboard_ && !too_early && !lost_;
        // The content is on its way: the reader hears from us once it is here.
        if (ours && promised_item(request.target)) {
            waiting_.push_back(request);
            return;
        }
        const bool served = ours && !items_.empty() && offer(request.requestor, property, request.target);
        notify(request, served ? property : XCB_NONE);
    }

    // The requests a promise kept whose items have come, answered; the others wait on.
    void answer_waiting() {
        for (const auto& request : std::exchange(waiting_, {})) {
            if (promised_item(request.target)) {
                waiting_.push_back(request);
                continue;
            }
            const xcb_atom_t property = property_of(request);
            notify(request, offer(request.requestor, property, request.target) ? property : XCB_NONE);
        }
    }

    void notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(c_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    }

    void continue_transfer(const xcb_property_notify_event_t& event) {
        if (event.state != XCB_PROPERTY_DELETE) return;
        const auto transfer = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
            return t.requestor == event.window && t.property == event.atom;
        });
        if (transfer == transfers_.end()) return;
        const auto piece = transfer->rest.first(std::min(transfer->rest.size(), piece_));
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, transfer->requestor, transfer->property, transfer->target, 8,
                            static_cast<std::uint32_t>(piece.size()), piece.data());
        transfer->rest = transfer->rest.subspan(piece.size());
        // The empty piece that ends the transfer has just been written.
        if (piece.empty()) transfers_.erase(transfer);
    }

    Connection connection_;
    xcb_connection_t* c_;
    std::vector<OfferedItem> items_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE, targets_ = XCB_NONE, timestamp_ = XCB_NONE, incr_ = XCB_NONE;
    xcb_atom_t stamp_ = XCB_NONE;
    xcb_timestamp_t owned_since_ = XCB_CURRENT_TIME;
    std::size_t piece_ = kIncrementalPiece;
    std::list<Transfer> transfers_;
    std::vector<xcb_selection_request_event_t> waiting_;
    bool lost_ = false;
    bool promised_ = false;
};

Result<ClipboardHolder> ClipboardHolder::open() {
    BRIVANTA_TRY(auto connection, Connection::open());
    auto state = std::make_unique<State>(std::move(connection));
    BRIVANTA_TRY_VOID(state->prepare());
    return ClipboardHolder(std::move(state));
}

ClipboardHolder::ClipboardHolder(std::unique_ptr<State> state) : state_(std::move(state)) {}
ClipboardHolder::ClipboardHolder(ClipboardHolder&&) noexcept = default;
ClipboardHolder& ClipboardHolder::operator=(ClipboardHolder&&) noexcept = default;
ClipboardHolder::~ClipboardHolder() = default;

int ClipboardHolder::file_descriptor() const { return state_->file_descriptor(); }
Result<void> ClipboardHolder::hold(core::UniqueFd content) { return state_->hold(std::move(content), false); }
Result<void> ClipboardHolder::hold_part(core::UniqueFd content) { return state_->hold(std::move(content), true); }
Result<void> ClipboardHolder::promise(std::span<const std::string_view> mime_types) {
    return state_->promise(mime_types);
}
bool ClipboardHolder::awaiting() const { return state_->awaiting(); }
bool ClipboardHolder::dispatch() { return state_->dispatch(); }
bool ClipboardHolder::holding() const { return state_->holding(); }
bool ClipboardHolder::transferring() const { return state_->transferring(); }
void ClipboardHolder::drop_transfers() { state_->drop_transfers(); }
void ClipboardHolder::release() { state_->release(); }

}  // namespace brivanta::platform

/*
 * Runs control queries on a thread of their own and hands each answer back through a reply
 * channel. Noting a target updates the snapshot and the shared cells; sending a query compares its
 * target with that snapshot and gives it a token for the current generation, or an outdated one if
 * they differ. The thread serves requests one after another, and a change of target makes the
 * tokens still queued or running fail their next check.
 */
#include "detection/control_probe_worker.hpp"

#include <string>
#include <utility>

#include "core/named_thread.hpp"
#include "platform/window_system.hpp"

namespace brivanta::detection {
namespace {

core::Error probe_error(std::string_view text) {
    return core::Error::untranslated(core::ErrorKind::unavailable, std::string(text));
}

void serve_requests(core::Channel<ControlProbeRequest>::Receiver requests, ProbeContextOpener open_context) {
    std::optional<ProbeContext> context;
    for (;;) {
        auto request = requests.receive(std::nullopt);
        if (!request) return;  // every sender is gone: the capture window dropped its handle
        // The lambda catches the early returns of the TRY macros, so a failure becomes the reply
        // and the loop goes on. The token is tested before the context is opened, so stale
        // requests in the queue cost little.
        ControlProbeReply reply = [&]() -> ControlProbeReply {
            BRIVANTA_TRY_VOID(check_control_query_token(request->token));
            if (!context) {
                // A failed opening is not kept: the next request tries again.
                BRIVANTA_TRY(auto opened, open_context());
                context.emplace(std::move(opened));
            }
            return query_control_at_point(*context, request->desktop, request->target,
                                          request->screen_point, request->token);
        }();
        request->reply.send(std::move(reply));
    }
}

}  // namespace

bool ControlProbe::Snapshot::same(const core::DesktopRect& d, const WindowTarget* t) const {
    // Without a target the desktop is not compared: two states with nothing hovered count as the
    // same.
    if (!t) return !has_target;
    return has_target && desktop == d && window == t->window && process_id == t->process_id &&
           thread_id == t->thread_id && rect == t->rect && window_rect == t->window_rect;
}

// The longest a dropped handle waits for its thread: a query's budget with one call's time-out.
constexpr std::chrono::milliseconds kProbeEndWait{500};

ControlProbe::ControlProbe(core::Channel<ControlProbeRequest>::Sender requests)
    : requests_(std::move(requests)) {}

// The sender must be destroyed before the join. The thread leaves its loop when the channel
// closes, so joining first would use up the whole wait.
ControlProbe::~ControlProbe() {
    { auto closing = std::move(requests_); }
    if (thread_.joinable()) (void)thread_.join_within(kProbeEndWait);
}

core::Result<std::shared_ptr<ControlProbe>> spawn_control_probe(ProbeContextOpener open_context) {
    if (!open_context) open_context = [] { return open_probe_context(platform::window_system()); };
    auto [sender, receiver] = core::Channel<ControlProbeRequest>::make(core::Channel<ControlProbeRequest>::kUnbounded);
    auto probe = std::make_shared<ControlProbe>(std::move(sender));
    // The thread owns the receiver and the opener but not the probe, so dropping the last handle
    // can still run the destructor. It ignores its cancel token and ends through the closed
    // channel.
    probe->thread_ = core::NamedThread("brivanta-control-probe",
                             [requests = std::make_shared<decltype(receiver)>(std::move(receiver)),
                              open = std::move(open_context)](core::CancelToken) mutable -> core::Result<void> {
                                 serve_requests(std::move(*requests), std::move(open));
                                 return {};
                             });
    return probe;
}

void note_control_probe_target(ControlProbe& probe, const core::DesktopRect& desktop,
                               const WindowTarget* target, core::Point<std::int32_t> screen_point) {
    std::lock_guard lock(probe.lock_);
    auto& snapshot = probe.snapshot_;
    // Moving within the same target keeps the generation, so running queries survive; the newly
    // stored pointer can still cancel one through its containment test.
    if (!snapshot.valid || !snapshot.same(desktop, target))
        probe.cells_->generation.fetch_add(1, std::memory_order_acq_rel);
    if (target) probe.cells_->pointer.store(pack_probe_pointer(screen_point), std::memory_order_release);
    snapshot.valid = true;
    snapshot.has_target = target != nullptr;
    snapshot.desktop = desktop;
    if (target) {
        snapshot.rect = target->rect;
        snapshot.window_rect = target->window_rect;
        snapshot.window = target->window;
        snapshot.process_id = target->process_id;
        snapshot.thread_id = target->thread_id;
    }
}

// Moves the generation on unconditionally, so queries sent earlier go stale even if the same
// target is noted again.
void arm_control_probe(ControlProbe& probe) {
    std::lock_guard lock(probe.lock_);
    probe.snapshot_.valid = true;
    probe.snapshot_.has_target = false;
    probe.cells_->generation.fetch_add(1, std::memory_order_acq_rel);
}

SentControlQuery send_control_probe_query(ControlProbe& probe, const core::DesktopRect& desktop,
                                          const WindowTarget& target, core::Point<std::int32_t> screen_point) {
    std::uint64_t expected = 0;
    {
        std::unique_lock lock(probe.lock_);
        if (!probe.snapshot_.valid) {
            // note_control_probe_target() takes this same lock, so it is released around the call.
            // The snapshot may change in between, which is why it is compared after locking again.
            lock.unlock();
            note_control_probe_target(probe, desktop, &target, screen_point);
            lock.lock();
        }
        const std::uint64_t current = probe.cells_->generation.load(std::memory_order_acquire);
        // A query for a window that is no longer the hovered one is stale from birth.
        expected = probe.snapshot_.same(desktop, &target) ? current : current - 1;
    }
    auto [reply_sender, reply_receiver] = core::Channel<ControlProbeReply>::make();
    // With generation 7, a matching target expects 7; any other expects 6, and the thread answers
    // it with the cancellation error without querying.
    ControlProbeRequest request{target, make_control_query_token(probe.cells_, expected), std::move(reply_sender),
                                desktop, screen_point};
    const bool sent = probe.requests_.send(std::move(request));
    return {sent, std::move(reply_receiver)};
}

ControlProbeReply await_control_probe_reply(SentControlQuery query,
                                            std::optional<std::chrono::milliseconds> limit) {
    if (!query.sent) return std::unexpected(probe_error(kProbeSessionClosedText));
    auto reply = query.reply.receive(limit);
    if (!reply) {
        // A timeout is passed on unchanged so callers can tell a slow query from a lost one; other
        // receive failures become the no-reply error.
        if (reply.error().kind() == core::ErrorKind::timeout) return std::unexpected(reply.error());
        return std::unexpected(probe_error(kProbeNoReplyText));
    }
    return std::move(*reply);
}

}  // namespace brivanta::detection

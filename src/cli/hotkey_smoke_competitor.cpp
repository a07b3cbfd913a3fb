/*
 * Runs a thread with its own display connection that takes and gives back hotkeys on request. The
 * public calls go through one function, which sends a request carrying its own reply channel and
 * waits for the answer, so the caller and the thread work in step. The thread keeps the list of
 * held combinations and frees them when it is stopped, when no request comes in time or when the
 * sender is gone.
 */
#include "cli/hotkey_smoke_competitor.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/global_hotkeys.hpp"
#include "settings/display_hotkeys.hpp"

namespace brivanta::cli {
namespace {

using namespace std::chrono_literals;

// Limits the wait for an answer, the wait for the thread's end and the thread's own wait for a
// request. Pauses between requests therefore have to stay below three seconds, or the thread ends
// and the next request fails.
constexpr auto kReplyLimit = 3s;
constexpr std::uint32_t kTestModifiers =
    platform::kHotkeyAlt | platform::kHotkeyControl | platform::kHotkeyShift | platform::kHotkeyNoRepeat;

core::Error message(std::string zh) { return core::Error::untranslated(core::ErrorKind::internal, std::move(zh)); }

// The competitor's own registrations carry ids of their own (100 + index), on its own connection.
int competitor_id(std::size_t combination) { return 100 + static_cast<int>(combination); }

// The list of held indices follows the display: an index enters after a successful registration
// and leaves after a successful release.
class Competitor {
public:
    explicit Competitor(settings::DisplayHotkeys hotkeys) : hotkeys_(std::move(hotkeys)) {}
    // Covers the ways out without a stop request, and anything a failed release left in the list.
    ~Competitor() {
        for (const auto combination : held_) (void)hotkeys_.unregister_hotkey(competitor_id(combination));
    }

    // True means newly held, false means it cannot be had, and an error means a bad request or
    // some other failure. A missing key counts as false so that the search for free combinations
    // moves on to the next index.
    core::Result<bool> hold(std::size_t combination) {
        if (combination >= kTestCombinationCount || std::ranges::find(held_, combination) != held_.end())
            return message("竞争线程收到无效或重复的注册请求");
        const auto registered = hotkeys_.register_hotkey(competitor_id(combination), test_combination(combination));
        if (registered) {
            held_.push_back(combination);
            return true;
        }
        // Taken by another client; a key the keyboard map lacks can be taken by no one either.
        const auto kind = registered.error().kind();
        if (kind == core::ErrorKind::busy || kind == core::ErrorKind::unavailable) return false;
        return message("竞争线程注册失败：" + registered.error().message().zh);
    }

    // False means the index was not held, which the public release turns into an error. A failed
    // release keeps the index in the list, so the destructor tries it again.
    core::Result<bool> release(std::size_t combination) {
        const auto found = std::ranges::find(held_, combination);
        if (found == held_.end()) return false;
        if (auto released = hotkeys_.unregister_hotkey(competitor_id(combination)); !released) {
            return message("竞争线程释放失败：" + released.error().message().zh);
        }
        held_.erase(found);
        return true;
    }

    core::Result<bool> release_all() {
        while (!held_.empty()) BRIVANTA_TRY_VOID(release(held_.back()));
        return true;
    }

private:
    settings::DisplayHotkeys hotkeys_;
    std::vector<std::size_t> held_;
};

// A failure to open the connection does not end the thread; it is kept and sent as the answer to
// each request, so the caller learns the real reason instead of a timeout.
core::Result<void> serve(core::Channel<HotkeyCompetitor::Request>::Receiver commands) {
    auto opened = settings::DisplayHotkeys::open();
    std::optional<Competitor> competitor;
    if (opened) competitor.emplace(std::move(*opened));
    for (;;) {
        // No command for a while, or the test gone: end, releasing what is held.
        auto request = commands.receive(kReplyLimit);
        if (!request) return core::ok();
        // Noted before the request is handled, so a stop is answered first and then ends the loop
        // even when a release failed.
        const bool last = request->code == HotkeyCompetitor::Code::stop;
        if (!competitor) {
            // Without a connection every answer is the failure to open one.
            request->reply.send(std::unexpected(opened.error()));
        } else if (request->code == HotkeyCompetitor::Code::hold) {
            request->reply.send(competitor->hold(request->combination));
        } else if (request->code == HotkeyCompetitor::Code::release) {
            request->reply.send(competitor->release(request->combination));
        } else {
            request->reply.send(competitor->release_all());
        }
        if (last) return core::ok();
    }
}

}  // namespace

// Index 0 gives key 0x80 and index 7 gives 0x87; index 8 gives 0x74 and index 15 gives 0x7B. The
// range is not checked here, so callers keep the index below kTestCombinationCount.
settings::HotkeyRegistration test_combination(std::size_t index) {
    if (index < 8) return {kTestModifiers, static_cast<std::uint32_t>(0x80 + index)};  // F17…F24
    return {kTestModifiers | platform::kHotkeyWin, static_cast<std::uint32_t>(0x74 + index - 8)};  // F5…F12
}

HotkeyCompetitor::HotkeyCompetitor() {
    auto [sender, receiver] = core::Channel<Request>::make(core::Channel<Request>::kUnbounded);
    commands_.emplace(std::move(sender));
    // The thread's body must be copyable; the one receiver is shared into it.
    auto shared = std::make_shared<core::Channel<Request>::Receiver>(std::move(receiver));
    // The body moves the receiver out of the shared pointer, so it can run only once.
    thread_ = core::NamedThread("Brivanta.hotkey-smoke",
                                [shared](core::CancelToken) { return serve(std::move(*shared)); });
}

HotkeyCompetitor::~HotkeyCompetitor() { (void)stop(); }

// A new reply channel for each request keeps a late answer to a timed-out request from being taken
// for the answer to the next one.
core::Result<bool> HotkeyCompetitor::ask(Code code, std::size_t combination) {
    auto [reply, answer] = core::Channel<core::Result<bool>>::make();
    if (!commands_->send({code, combination, std::move(reply)})) return message("热键竞争线程未在限时内响应");
    auto answered = answer.receive(std::chrono::milliseconds(kReplyLimit));
    if (!answered) return message("热键竞争线程未在限时内响应");
    // The answer is itself a result, so a failure inside the thread reaches the caller with its
    // own message.
    return std::move(*answered);
}

core::Result<bool> HotkeyCompetitor::probe(std::size_t combination) { return ask(Code::hold, combination); }

core::Result<void> HotkeyCompetitor::release(std::size_t combination) {
    BRIVANTA_TRY(const bool released, ask(Code::release, combination));
    if (!released) return message("竞争线程未持有待释放组合");
    return core::ok();
}

core::Result<void> HotkeyCompetitor::stop() {
    if (stopped_) return core::ok();
    // Set before asking, so the destructor's call returns at once after an explicit stop, even one
    // that failed.
    stopped_ = true;
    const auto stopped = ask(Code::stop, 0);
    // The thread is joined before the answer is looked at, so a failed release does not skip the
    // wait; a failed join is the error reported first.
    if (!thread_.join_within(kReplyLimit)) return message("热键竞争线程异常终止");
    if (!stopped) return std::unexpected(stopped.error());
    return core::ok();
}

}  // namespace brivanta::cli

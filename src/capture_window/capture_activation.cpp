/*
 * Watches a new capture window frame by frame until it is active, its identity is lost or the wait
 * runs out, then reports once through the callback. Each round gathers facts, judges them against
 * the time since arming, and calls back or books the next round. The judgement works on its
 * arguments alone, so it needs no window.
 */
#include "capture_window/capture_activation.hpp"

#include <unistd.h>

#include <memory>

#include "capture_window/window_facts.hpp"
#include "core/time.hpp"
#include "platform/foreground_window.hpp"

namespace brivanta::capture_window {

namespace {

ActivationFacts look_at(ui::Window& window, platform::NativeWindow recorded) {
    ActivationFacts facts;
    facts.recorded = recorded;
    facts.current = window.native_window();
    facts.own_pid = static_cast<std::int32_t>(::getpid());
    const auto read = read_capture_window_facts(window);
    facts.exists = read.has_value();
    if (read) facts.owner_pid = read->pid;
    const auto foreground = platform::foreground_window();
    if (!foreground) {
        facts.read_back_error = foreground.error().message().zh;
        return facts;
    }
    // Without a window manager nothing is named the foreground: the focus alone decides.
    facts.active = window.is_active() && (*foreground == facts.current || *foreground == platform::NativeWindow{});
    return facts;
}

// The shared check travels in each next-frame closure, which keeps the callback alive between
// rounds.
void check_activation(ui::Window& window, const std::shared_ptr<const ActivationCheck>& check) {
    const auto outcome =
        judge_capture_activation(look_at(window, check->recorded), core::qpc_elapsed_ms(check->armed_qpc, core::qpc_now()));
    if (outcome.verdict != ActivationVerdict::Waiting) return check->done(window, outcome);
    window.on_next_frame([check](ui::Window& next) { check_activation(next, check); });
    // Asks for another frame; on an idle window the booked round might otherwise not come and the
    // time limit would go unnoticed.
    window.refresh();
}

}  // namespace

ActivationOutcome judge_capture_activation(const ActivationFacts& facts, double waited_ms) {
    // An owner of 0 is unknown and passes; only a known foreign process counts as lost identity.
    const bool owned = facts.owner_pid == 0 || facts.owner_pid == facts.own_pid;
    if (facts.recorded == 0 || facts.current != facts.recorded || !facts.exists || !owned) {
        return {ActivationVerdict::Failed, kActivationIdentityText, true};
    }
    // Tested before the limit, so a window found active on a late look still succeeds.
    if (!facts.read_back_error && facts.active) return {ActivationVerdict::Activated, {}, false};
    if (waited_ms < kActivationWaitMs) return {};
    if (facts.read_back_error) {
        return {ActivationVerdict::Failed, std::string(kActivationReadBackText) + *facts.read_back_error, false};
    }
    return {ActivationVerdict::Failed, kActivationForegroundText, false};
}

void await_capture_activation(ui::Window& window, ActivationCheck check) {
    check_activation(window, std::make_shared<const ActivationCheck>(std::move(check)));
}

}  // namespace brivanta::capture_window

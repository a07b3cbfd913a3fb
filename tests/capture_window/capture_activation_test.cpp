/*
 * Checks the verdict on whether a capture window has become active, judged from plain facts and
 * the milliseconds waited. The tests start from facts that pass and spoil one condition at a time.
 * A lost identity fails at once, while a window that is inactive or could not be read back gets
 * until the limit.
 */
#include "capture_window/capture_activation.hpp"

#include <gtest/gtest.h>

namespace brivanta::capture_window {
namespace {

ActivationFacts active_window() {
    ActivationFacts facts;
    facts.recorded = facts.current = 0x400007;
    facts.exists = true;
    facts.owner_pid = facts.own_pid = 4242;
    facts.active = true;
    return facts;
}

TEST(CaptureActivation, AnActiveWindowOfOurOwnIsActivated) {
    EXPECT_EQ(judge_capture_activation(active_window(), 0).verdict, ActivationVerdict::Activated);
    auto unnamed_owner = active_window();
    unnamed_owner.owner_pid = 0;  // the server cannot tell
    // Owner 0 means unknown and passes, whereas a known foreign process such as 77 fails below.
    EXPECT_EQ(judge_capture_activation(unnamed_owner, 0).verdict, ActivationVerdict::Activated);
}

TEST(CaptureActivation, ALostIdentityFailsAtOnceWithItsNotice) {
    struct Case {
        const char* name;
        void (*change)(ActivationFacts&);
    };
    const Case cases[] = {
        {"another native window", [](ActivationFacts& f) { f.current = 0x400009; }},
        {"none recorded", [](ActivationFacts& f) { f.recorded = f.current = 0; }},
        {"gone from the server", [](ActivationFacts& f) { f.exists = false; }},
        {"another process", [](ActivationFacts& f) { f.owner_pid = 77; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto facts = active_window();
        c.change(facts);
        // With no time elapsed, the failure cannot come from the waiting limit.
        const auto outcome = judge_capture_activation(facts, 0);
        EXPECT_EQ(outcome.verdict, ActivationVerdict::Failed);
        EXPECT_EQ(outcome.message, kActivationIdentityText);
        EXPECT_TRUE(outcome.identity);
    }
}

TEST(CaptureActivation, AWindowNotYetActiveWaitsUntilTheLimitThenFailsWithItsText) {
    auto inactive = active_window();
    inactive.active = false;
    // The limit itself already counts as too late: one millisecond less still waits.
    EXPECT_EQ(judge_capture_activation(inactive, kActivationWaitMs - 1).verdict, ActivationVerdict::Waiting);
    const auto late = judge_capture_activation(inactive, kActivationWaitMs);
    EXPECT_EQ(late.verdict, ActivationVerdict::Failed);
    EXPECT_EQ(late.message, kActivationForegroundText);
    EXPECT_FALSE(late.identity);

    auto unread = active_window();
    // The facts still say active, yet a read-back error alone holds the verdict back, and its text
    // ends up in the final message.
    unread.read_back_error = "no reply";
    EXPECT_EQ(judge_capture_activation(unread, 10).verdict, ActivationVerdict::Waiting);
    const auto failed = judge_capture_activation(unread, kActivationWaitMs + 5);
    EXPECT_EQ(failed.message, std::string(kActivationReadBackText) + "no reply");
    EXPECT_FALSE(failed.identity);
}

}  // namespace
}  // namespace brivanta::capture_window

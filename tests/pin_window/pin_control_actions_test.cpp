/*
 * Checks how a control action on a pin becomes a pair of flags, and how those flags are stored and
 * then applied to the window. One fake target plays both the record and the window:
 * store_and_apply_pin_control drives it, and the tests afterwards compare the stores it accepted
 * and the click-through state it ended with. Storing comes before applying, so a failure after the
 * first store has to be answered by storing the earlier flags again. The cases cover a failure at
 * each of these steps, including failures of the repair itself and the message that then joins the
 * errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pin_window/pin_control_actions.hpp"

namespace brivanta::pin_window {
namespace {

using pin::PinControlAction;

// A record and a window that answer as the case says and remember what was asked of them.
class FakeTarget final : public PinControlTarget {
public:
    // How many stores succeed before they fail (-1: all succeed).
    int stores_before_failure = -1;
    // The clock after the first store.
    std::uint64_t now_after_store = 0;
    // Refuses only a real change; setting the state the window already has still succeeds, so a
    // repair can get through.
    bool window_refuses = false;
    // The setter reports success but changes nothing, which only click_through_applied can reveal.
    bool style_ignored = false;
    // Refuses only a call that sets the state the window already has.
    bool repair_refused = false;

    // Holds accepted stores only, in order; a refused store leaves no entry.
    std::vector<PinInteractiveFlags> stored;
    bool window_click_through = false;

    core::Result<void> store_flags(const PinInteractiveFlags& flags) override {
        // With a count of 1 the first store succeeds and brings it to 0, so the second fails. At
        // -1 neither branch is taken.
        if (stores_before_failure == 0) return core::Error::io({"存储失败", "store failed"});
        if (stores_before_failure > 0) --stores_before_failure;
        stored.push_back(flags);
        return core::ok();
    }
    // Time stands at 0 until a store is accepted, so a deadline can pass during the store but not
    // before it.
    std::uint64_t now_ms() override { return stored.empty() ? 0 : now_after_store; }
    core::Result<void> set_click_through(bool on) override {
        // A call is taken for a repair when it asks for the current state: after a failed switch
        // to on the window is still off, so setting it off again counts as one.
        const bool repair = on == window_click_through;
        if ((window_refuses && !repair) || (repair_refused && repair)) return core::Error::io({"样式被拒", "style refused"});
        if (!style_ignored) window_click_through = on;
        return core::ok();
    }
    bool click_through_applied() override { return window_click_through; }
};

TEST(PinControlActions, EachActionAsksForItsFlags) {
    const PinInteractiveFlags both{true, true};
    const PinInteractiveFlags none{};
    EXPECT_EQ(requested_pin_flags(PinControlAction::unlock, both), (PinInteractiveFlags{false, true}));
    EXPECT_EQ(requested_pin_flags(PinControlAction::lock, none), (PinInteractiveFlags{true, false}));
    EXPECT_EQ(requested_pin_flags(PinControlAction::click_through_off, both), (PinInteractiveFlags{true, false}));
    EXPECT_EQ(requested_pin_flags(PinControlAction::click_through_on, none), (PinInteractiveFlags{false, true}));
    // Locating a pin changes neither flag, so what was passed in comes back.
    EXPECT_EQ(requested_pin_flags(PinControlAction::locate, both), both);
}

TEST(PinControlActions, StoredFirstThenTakenBackOrApplied) {
    constexpr std::uint64_t kDeadline = 5'000;
    const PinInteractiveFlags before{};
    struct Case {
        const char* what;
        PinControlAction action;
        FakeTarget target;
        // Expected: the error (empty when done), the stores in order, the window's style after.
        std::string error;
        std::vector<PinInteractiveFlags> stores;
        bool window_after;
    };
    const PinInteractiveFlags locked{true, false};
    const PinInteractiveFlags through{false, true};
    // The clock is set to 100, well inside the deadline of 5000, before the case's own change
    // runs, so a case can still override it.
    auto target = [](auto change) {
        FakeTarget t;
        t.now_after_store = 100;
        change(t);
        return t;
    };
    std::vector<Case> cases{
        {"lock", PinControlAction::lock, target([](FakeTarget&) {}), "", {locked}, false},
        {"click-through on", PinControlAction::click_through_on, target([](FakeTarget&) {}), "", {through}, true},
        {"store refused", PinControlAction::lock, target([](FakeTarget& t) { t.stores_before_failure = 0; }), "存储失败", {},
         false},
        {"deadline passed while storing", PinControlAction::click_through_on,
         target([](FakeTarget& t) { t.now_after_store = kDeadline; }), "贴图控制保存后已超时，交互状态未应用",
         {through, before}, false},
        {"taking back refused", PinControlAction::lock,
         target([](FakeTarget& t) {
             // One past the deadline, with a single store allowed: the new flags are stored,
             // storing the old ones fails, and that store error is reported instead of the
             // timeout.
             t.now_after_store = kDeadline + 1;
             t.stores_before_failure = 1;
         }),
         "存储失败", {locked}, false},
        {"style does not take", PinControlAction::click_through_on, target([](FakeTarget& t) { t.style_ignored = true; }),
         "切换穿透失败：穿透样式未生效", {through, before}, false},
        {"window refuses", PinControlAction::click_through_on, target([](FakeTarget& t) { t.window_refuses = true; }),
         "切换穿透失败：样式被拒", {through, before}, false},
        {"repairs fail too", PinControlAction::click_through_on,
         target([](FakeTarget& t) {
             // The switch seems to succeed but does not take, then both repairs fail. The message
             // names the style repair first and the store second, and the new flags remain the
             // only store.
             t.style_ignored = true;
             t.repair_refused = true;
             t.stores_before_failure = 1;
         }),
         "切换穿透失败：穿透样式未生效（恢复原状态也失败：样式被拒；存储失败）", {through}, false},
    };
    for (auto& c : cases) {
        // The target is passed by reference, so its record of the calls can be checked below, for
        // failed cases too.
        const auto done = store_and_apply_pin_control(c.target, c.action, before, kDeadline);
        if (c.error.empty()) {
            ASSERT_TRUE(done) << c.what << ": " << done.error().message().zh;
            EXPECT_EQ(*done, requested_pin_flags(c.action, before)) << c.what;
        } else {
            ASSERT_FALSE(done) << c.what;
            EXPECT_EQ(done.error().message().zh, c.error) << c.what;
        }
        EXPECT_EQ(c.target.stored, c.stores) << c.what;
        EXPECT_EQ(c.target.window_click_through, c.window_after) << c.what;
    }
}

TEST(PinControlActions, TheRepairMessageNamesTheRepairsInEnglishToo) {
    FakeTarget target;
    target.window_refuses = true;
    target.stores_before_failure = 1;
    // Here the window accepts the repair because it is still off, so only the failed store appears
    // in the brackets.
    const auto done = store_and_apply_pin_control(target, PinControlAction::click_through_on, {}, 5'000);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message().en,
              "Couldn't change click-through: style refused (restoring the previous state also failed: store failed)");
}

}  // namespace
}  // namespace brivanta::pin_window

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "pin_window/pin_status_bubble.hpp"

namespace brivanta::pin_window {
namespace {

using std::chrono::milliseconds;

const PinStatusInstant kStart{std::chrono::seconds(100)};

std::optional<PinBubbleText> shown_at(PinStatusBubble& bubble, const std::string& message, milliseconds at,
                                      bool busy = false, bool detail = false) {
    return pin_bubble_text(bubble, message, busy, detail, kStart + at);
}

TEST(PinStatusBubble, AMessageShowsFourSecondsOnceAndAgainWhenMarkedUnseen) {
    PinStatusBubble bubble;
    note_pin_status_message(bubble, "Copied", kStart);
    ASSERT_TRUE(shown_at(bubble, "Copied", milliseconds(1000)));
    EXPECT_EQ(shown_at(bubble, "Copied", milliseconds(1000))->text, "Copied");
    // The same text seen again later starts nothing new.
    note_pin_status_message(bubble, "Copied", kStart + milliseconds(3000));
    EXPECT_FALSE(shown_at(bubble, "Copied", milliseconds(4000)));
    // Marked unseen (a repeated copy notice), it shows for a full 4 s again.
    bubble.seen.clear();
    note_pin_status_message(bubble, "Copied", kStart + milliseconds(5000));
    EXPECT_TRUE(shown_at(bubble, "Copied", milliseconds(8900)));
    EXPECT_FALSE(shown_at(bubble, "Copied", milliseconds(9000)));
}

TEST(PinStatusBubble, ANoticeReplacesTheMessageAndANewMessageEndsTheNotice) {
    PinStatusBubble bubble;
    note_pin_status_message(bubble, "Saved", kStart);
    show_pin_change_notice(bubble, "Locked · L to unlock", kStart + milliseconds(500));
    EXPECT_EQ(shown_at(bubble, "Saved", milliseconds(600))->text, "Locked · L to unlock");
    // After the notice the replaced message does not come back.
    EXPECT_FALSE(shown_at(bubble, "Saved", milliseconds(2100)));
    show_pin_change_notice(bubble, "Locked · L to unlock", kStart + milliseconds(3000));
    note_pin_status_message(bubble, "Copied", kStart + milliseconds(3100));
    EXPECT_EQ(shown_at(bubble, "Copied", milliseconds(3200))->text, "Copied");
}

TEST(PinStatusBubble, FadesInOver120AndOutOver220EndingAtTheExpiry) {
    PinStatusBubble bubble;
    note_pin_status_message(bubble, "Hello", kStart);
    EXPECT_FLOAT_EQ(shown_at(bubble, "Hello", milliseconds(0))->opacity, 0.0f) << "the fade starts where it first shows";
    EXPECT_NEAR(shown_at(bubble, "Hello", milliseconds(60))->opacity, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(shown_at(bubble, "Hello", milliseconds(120))->opacity, 1.0f);
    EXPECT_FLOAT_EQ(shown_at(bubble, "Hello", milliseconds(3780))->opacity, 1.0f);
    EXPECT_NEAR(shown_at(bubble, "Hello", milliseconds(3890))->opacity, 0.5f, 1e-4);
    EXPECT_FALSE(shown_at(bubble, "Hello", milliseconds(4000)));
}

TEST(PinStatusBubble, BusyPassesAndTheDetailPopupHoldTheMessageBack) {
    PinStatusBubble bubble;
    note_pin_status_message(bubble, "Hello", kStart);
    EXPECT_FALSE(shown_at(bubble, "Hello", milliseconds(500), true));
    EXPECT_FALSE(shown_at(bubble, "Hello", milliseconds(500), false, true));
    // A notice shows anyway.
    show_pin_change_notice(bubble, "100% · At limit", kStart + milliseconds(600));
    EXPECT_TRUE(shown_at(bubble, "Hello", milliseconds(700), true));
}

TEST(PinStatusBubble, WakesWhenTheFadeOutBeginsAndAtTheExpiry) {
    PinStatusBubble bubble;
    EXPECT_FALSE(next_pin_status_wakeup(bubble, kStart));
    note_pin_status_message(bubble, "Hello", kStart);
    EXPECT_EQ(next_pin_status_wakeup(bubble, kStart), kStart + milliseconds(3780));
    EXPECT_EQ(next_pin_status_wakeup(bubble, kStart + milliseconds(3800)), kStart + milliseconds(4000));
    EXPECT_FALSE(next_pin_status_wakeup(bubble, kStart + milliseconds(4000))) << "a passed expiry needs no wake-up";
    show_pin_change_notice(bubble, "Locked · L to unlock", kStart + milliseconds(4500));
    EXPECT_EQ(next_pin_status_wakeup(bubble, kStart + milliseconds(4500)), kStart + milliseconds(5780));
}

TEST(PinStatusBubble, LockingGivesItsNotice) {
    EXPECT_FALSE(format_pin_change_notice(std::nullopt, {true})) << "the first pass compares with nothing";
    EXPECT_FALSE(format_pin_change_notice(PinChangeFacts{true}, {true}));
    EXPECT_FALSE(format_pin_change_notice(PinChangeFacts{true}, {false}));
    const auto locked = format_pin_change_notice(PinChangeFacts{false}, {true});
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->zh, "已锁定 · L 解锁");
}

}  // namespace
}  // namespace brivanta::pin_window

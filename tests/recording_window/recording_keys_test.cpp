/*
 * Checks two pure functions of the recording window: the one that maps a key press and the window
 * state to an action, and the one that turns countdown or elapsed time into the timer's text. The
 * key rules are a table of press, state and expected action, so a new rule needs only a new row.
 * The timer checks concentrate on rounding at the edges of a second.
 */
#include <gtest/gtest.h>

#include "recording_window/recording_keys.hpp"
#include "recording_window/recording_timer_text.hpp"

namespace brivanta::recording_window {
namespace {

using A = RecordingKeyAction;
using P = WindowPhase;

TEST(RecordingKeys, ActionByKeyAndState) {
    // Values are positional and follow the declaration order of RecordingKeyState, so swapping two
    // of its bool fields would silently change this state.
    const RecordingKeyState finished{true, false, false, false, false, true, P::finished};
    // Takes the state by value, so a row can alter one field of the finished state without
    // affecting other rows.
    auto with = [](RecordingKeyState s, auto change) {
        change(s);
        return s;
    };
    // The name serves only as the failure message, identifying the row that broke.
    struct Case {
        const char* name;
        RecordingKeyPress press;
        RecordingKeyState state;
        A expected;
    };
    // Fields a row leaves out keep their defaults. The expected swallowed and not_handled differ:
    // a held F9, or Ctrl+C in the finished phase with a popup open or finished_ready false, is
    // swallowed, whereas keys with no meaning in the state are not_handled. Escape shows the
    // precedence: during recording it closes an open popup or leaves drawing, and acts as record
    // only when neither applies.
    const Case cases[] = {
        {"f9 ready", {"f9"}, {.phase = P::ready}, A::record},
        {"f9 countdown", {"f9"}, {.phase = P::countdown}, A::record},
        {"f9 recording", {"f9"}, {.phase = P::recording}, A::record},
        {"f9 finished", {"f9"}, finished, A::not_handled},
        {"f9 held", {.key = "f9", .repeat = true}, {.phase = P::recording}, A::swallowed},
        {"shift f9", {.key = "f9", .shift = true}, {.phase = P::recording}, A::not_handled},
        {"f10 recording", {"f10"}, {.phase = P::recording}, A::pause},
        {"f10 ready", {"f10"}, {.phase = P::ready}, A::not_handled},
        {"space recording", {"space"}, {.phase = P::recording}, A::pause},
        {"space finished", {"space"}, finished, A::preview_play},
        {"space countdown", {"space"}, {.phase = P::countdown}, A::not_handled},
        {"escape popup", {"escape"}, {.popup_open = true, .phase = P::recording}, A::close_popup},
        {"escape drawing", {"escape"}, {.drawing_active = true, .phase = P::recording}, A::leave_drawing},
        {"escape recording", {"escape"}, {.phase = P::recording}, A::record},
        {"escape countdown", {"escape"}, {.phase = P::countdown}, A::record},
        {"escape ready", {"escape"}, {.phase = P::ready}, A::close},
        {"enter finished", {"enter"}, finished, A::done},
        {"enter ready", {"enter"}, {.phase = P::ready}, A::not_handled},
        {"ctrl c finished", {.key = "c", .control = true}, finished, A::copy},
        {"ctrl s finished", {.key = "s", .control = true}, finished, A::save_as},
        {"ctrl c recording", {.key = "c", .control = true}, {.phase = P::recording}, A::not_handled},
        {"alt c finished", {.key = "c", .alt = true}, finished, A::not_handled},
        {"ctrl shift c", {.key = "c", .control = true, .shift = true}, finished, A::not_handled},
        {"ctrl c popup", {.key = "c", .control = true}, with(finished, [](auto& s) { s.popup_open = true; }), A::swallowed},
        {"ctrl c busy", {.key = "c", .control = true}, with(finished, [](auto& s) { s.finished_ready = false; }), A::swallowed},
        {"composing", {"f9"}, {.composing = true, .phase = P::recording}, A::not_handled},
        {"save dialog", {"escape"}, {.save_dialog_open = true, .phase = P::ready}, A::not_handled},
        {"unfocused", {"f9"}, {.focused = false, .phase = P::ready}, A::not_handled},
        {"other key", {"a"}, {.phase = P::recording}, A::not_handled},
    };
    for (const auto& c : cases) EXPECT_EQ(recording_key_action(c.press, c.state), c.expected) << c.name;
}

TEST(RecordingTimerText, CountdownNumberAndClock) {
    using std::chrono::milliseconds;
    using std::chrono::nanoseconds;
    // Time left is cut to whole milliseconds, then rounded up to seconds, and never goes below 1.
    // So 1,000,999,999 ns counts as 1000 ms and gives 1, while one nanosecond more makes 1001 ms
    // and gives 2. Zero and negative times still show 1.
    const std::pair<nanoseconds, std::uint32_t> numbers[] = {
        {milliseconds(2999), 3}, {milliseconds(2000), 2}, {milliseconds(1500), 2}, {nanoseconds(1'000'999'999), 1},
        {nanoseconds(1'001'000'000), 2}, {milliseconds(0), 1}, {milliseconds(-50), 1}};
    for (const auto& [left, n] : numbers) EXPECT_EQ(countdown_number(left), n) << left.count();
    // Minutes are unpadded below an hour; from an hour on they take two digits: 3725 s is 1 h, 2
    // min and 5 s.
    EXPECT_EQ(format_elapsed_clock(59), "0:59");
    EXPECT_EQ(format_elapsed_clock(605), "10:05");
    EXPECT_EQ(format_elapsed_clock(3725), "1:02:05");
    // The countdown uses the same rounding up: 2400 ms left reads as 3.
    EXPECT_EQ(recording_timer_text({.countdown = true, .countdown_left = milliseconds(2400)}), "-3s");
    // Elapsed time is rounded down instead: 61,999 ms is 61 whole seconds, not 62.
    EXPECT_EQ(recording_timer_text({.recording = true, .elapsed_ms = 61'999}), "1:01");
    // With neither countdown nor recording set, the text is the zero clock.
    EXPECT_EQ(recording_timer_text({}), "0:00");
}

}  // namespace
}  // namespace brivanta::recording_window

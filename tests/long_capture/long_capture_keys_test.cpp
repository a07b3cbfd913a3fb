/*
 * Pins down which action a key press leads to during a long capture, and which request the pause
 * key then makes. The first test is table driven: a row starts from a state in which finishing and
 * pausing are allowed, changes at most a flag or two, and compares the resulting action with the
 * expected one. The second test maps the session's phase to pause or resume without using the key
 * state at all.
 */
#include <gtest/gtest.h>

#include "long_capture/long_capture_keys.hpp"

namespace brivanta::long_capture {
namespace {

using K = LongCaptureKey;

// Sets just the two permissions and leaves the other flags at their defaults, so a row has to name
// only what differs.
LongCaptureKeyState ready() {
    LongCaptureKeyState s;
    s.finish_allowed = true;
    s.pause_allowed = true;
    return s;
}

// The initialisers are positional: the first flag is Control and the third is Shift. Reordering
// the fields of ui::Modifiers would still compile but change what these mean.
constexpr ui::Modifiers kNone{};
constexpr ui::Modifiers kControl{true, false, false, false, false};
constexpr ui::Modifiers kControlShift{true, false, true, false, false};
constexpr ui::Modifiers kShift{false, false, true, false, false};

struct Case {
    const char* what;
    const char* key;
    ui::Modifiers modifiers;
    bool repeat;
    // A plain function pointer, so a row's lambda cannot capture. It is called without a null
    // check, which is why rows with no change pass nothing.
    void (*state)(LongCaptureKeyState&);
    K expected;
};

void nothing(LongCaptureKeyState&) {}

TEST(LongCaptureKeys, EachKeyActsOnlyWhenThePanelCanTakeIt) {
    // not_handled marks combinations that are no capture key, while swallowed marks capture keys
    // that may not act now. With adjusting set, pause_allowed is still true, so Space is swallowed
    // because of the adjustment alone.
    const Case cases[] = {
        {"Ctrl+C copies", "c", kControl, false, nothing, K::copy},
        {"Ctrl+S saves", "s", kControl, false, nothing, K::save},
        {"Enter finishes", "enter", kNone, false, nothing, K::finish},
        {"Space pauses", "space", kNone, false, nothing, K::pause_or_resume},
        {"Escape stops", "escape", kNone, false, nothing, K::stop},
        {"Ctrl+Shift+S is another key", "s", kControlShift, false, nothing, K::not_handled},
        {"Shift+Enter is another key", "enter", kShift, false, nothing, K::not_handled},
        {"a plain letter is the panel's", "s", kNone, false, nothing, K::not_handled},
        {"a held Enter finishes once", "enter", kNone, true, nothing, K::swallowed},
        {"a held Escape stops once", "escape", kNone, true, nothing, K::swallowed},
        {"an open editor owns the keys", "escape", kNone, false, [](LongCaptureKeyState& s) { s.editor_open = true; }, K::swallowed},
        {"a stopping capture takes no key", "enter", kNone, false, [](LongCaptureKeyState& s) { s.stopping = true; }, K::swallowed},
        {"Escape cancels a pending output", "escape", kNone, false, [](LongCaptureKeyState& s) { s.task_pending = true; }, K::cancel_task},
        {"no second output while one is built", "enter", kNone, false, [](LongCaptureKeyState& s) { s.task_pending = true; }, K::swallowed},
        {"Escape takes back an area change, not the capture", "escape", kNone, false,
         [](LongCaptureKeyState& s) { s.adjusting = true; }, K::cancel_adjustment},
        {"Space waits for an area change", "space", kNone, false, [](LongCaptureKeyState& s) { s.adjusting = true; }, K::swallowed},
        {"Ctrl+S is swallowed while finishing is not allowed", "s", kControl, false,
         [](LongCaptureKeyState& s) { s.finish_allowed = false; }, K::swallowed},
        {"Space needs pausing allowed", "space", kNone, false, [](LongCaptureKeyState& s) { s.pause_allowed = false; }, K::swallowed},
        {"Escape stops even when nothing may finish", "escape", kNone, false,
         [](LongCaptureKeyState& s) { s.finish_allowed = s.pause_allowed = false; }, K::stop},
    };
    for (const Case& c : cases) {
        // Built anew for each row so that one row's flags cannot leak into the next.
        LongCaptureKeyState state = ready();
        c.state(state);
        EXPECT_EQ(long_capture_key(c.key, c.modifiers, c.repeat, state), c.expected) << c.what;
    }
}

// A session that paused itself (a failure, a confirmed new area) is resumed by Space, not paused
// a second time.
TEST(LongCaptureKeys, SpaceResumesWhateverStandsStill) {
    using long_clip::LongPhase;
    using long_clip::LongRequest;
    EXPECT_EQ(pause_or_resume_request(LongPhase::Capturing), LongRequest::pause);
    // Starting counts as running, so the request is pause although capturing has not begun.
    EXPECT_EQ(pause_or_resume_request(LongPhase::Starting), LongRequest::pause);
    EXPECT_EQ(pause_or_resume_request(LongPhase::Paused), LongRequest::resume);
    EXPECT_EQ(pause_or_resume_request(LongPhase::Failed), LongRequest::resume);
}

}  // namespace
}  // namespace brivanta::long_capture

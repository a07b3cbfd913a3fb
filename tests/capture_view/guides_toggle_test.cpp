/*
 * Replays modifier changes against pattern views and checks that the guides flip on alt's release,
 * and only when nothing else came between press and release. Each case starts from a new view,
 * since the press is remembered there until the release arrives. The second test makes the view
 * busy before the tap and expects no flip.
 */
#include <gtest/gtest.h>

#include <vector>

#include "capture_view/guides_toggle.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

ModifierChange alt_down(bool repeat = false) { return {{.alt = true}, "alt", KeyChange::down, repeat}; }
// `after` holds the modifiers still down once alt is up; a non-empty set spoils the tap.
ModifierChange alt_up(ui::Modifiers after = {}) { return {after, "alt", KeyChange::up, false}; }

TEST(GuidesToggle, OnlyALoneAltTapFlipsTheGuides) {
    const ui::Modifiers alt_shift{.alt = true, .shift = true};
    struct Case {
        const char* name;
        std::vector<ModifierChange> changes;
        bool flips;
    };
    // In the last case control's release already reports alt as held, so the alt press after it
    // starts no tap.
    const Case cases[] = {
        {"alt pressed and released", {alt_down(), alt_up()}, true},
        {"held with repeats, released once", {alt_down(), alt_down(true), alt_down(true), alt_up()}, true},
        {"shift joined", {alt_down(), {alt_shift, "shift", KeyChange::down, false}, alt_up({.shift = true})}, false},
        {"a letter between", {alt_down(), {{.alt = true}, "a", KeyChange::down, false}, alt_up()}, false},
        {"released with fn held", {alt_down(), alt_up({.function = true})}, false},
        {"pressed while alt was already held", {{{.alt = true}, "control", KeyChange::up, false}, alt_down(), alt_up()}, false},
    };
    for (const auto& c : cases) {
        auto view = testing::pattern_view();
        bool flipped = false;
        // The call stands left of `||` so that short-circuiting can't skip later changes after a
        // flip.
        for (const auto& change : c.changes) flipped = guides_modifier_changed(view, change) || flipped;
        EXPECT_EQ(flipped, c.flips) << c.name;
        EXPECT_EQ(view.switches.guides_enabled(), c.flips) << c.name;
        EXPECT_EQ(view.switches.guides_shown(), view.switches.guides_enabled()) << c.name;
    }
}

TEST(GuidesToggle, ABusyViewCountsNoTap) {
    // Unary plus turns each captureless lambda into a plain function pointer, giving the braced
    // list one element type.
    for (const auto busy : {+[](CaptureView& v) { v.popup.show(PopupKind::Help); }, +[](CaptureView& v) { v.jobs.start_save(); },
                            +[](CaptureView& v) { v.input_holds.set_toolbar_drag(true); },
                            +[](CaptureView& v) { v.input_holds.set_watermark_focus(true); }}) {
        auto view = testing::pattern_view();
        busy(view);
        guides_modifier_changed(view, alt_down());
        EXPECT_FALSE(guides_modifier_changed(view, alt_up()));
        EXPECT_FALSE(view.switches.guides_enabled());
    }
}

}  // namespace
}  // namespace brivanta::capture_view

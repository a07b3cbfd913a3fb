/*
 * Checks two guards over the recognised text: a lease recorded at paint time and asked at input
 * time, and a pending press recorded at press time and asked at release time. Editing supplies a
 * view with an open editor, and its facts() gives the values a lease is made from and later
 * compared with. The tables that build a fresh Editing for each case record first, change one
 * thing, then ask, and expect just the unchanged case to pass. The other lease tests follow a
 * sequence in which a refresh after an edit either moves the lease onto the new text or ends it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "capture_view/editor_setup.hpp"
#include "capture_view/recognition/capture_ocr_result_click.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/recognition/result_input_lease.hpp"
#include "view_fixture.hpp"

// Input on the full-text editor is bound to the result as painted: the frame's lease lets the input
// method through only while the painted result, editor and scroll are still the view's, an edit
// carries the lease over, and a press on the text counts only when its release completes it.
namespace brivanta::capture_view {
namespace {

// The text has to agree with the lines: "ab", a newline and "cd". The boxes are stacked, the first
// covering y 0 to 10 and the second y 12 to 22.
ocr::OcrResult two_lines() {
    ocr::OcrResult result;
    result.text = "ab\ncd";
    result.lines = {ocr::OcrLine{"ab", ocr::OcrBox{0, 0, 20, 10}, std::nullopt, false, {}},
                    ocr::OcrLine{"cd", ocr::OcrBox{0, 12, 20, 10}, std::nullopt, false, {}}};
    return result;
}

// The facts hold the address of view, so an Editing is used in place and not copied or moved once
// a lease has been made from it.
struct Editing {
    CaptureView view = testing::pattern_view(PixelRect{10, 5, 40, 20});
    testing::RecordingHost host;

    // The result goes in before the editor is opened, because the editor belongs to the result. A
    // failed opening is reported with EXPECT, since gtest's fatal assertions cannot be used in a
    // constructor.
    Editing() {
        install_capture_ocr_result(view, two_lines(), false);
        EXPECT_TRUE(open_full_text_editor(view, host));
    }
    // Looked up through the view at each call, because a case may install another result in
    // between and a kept reference would then point at the old one. Call it only while a result is
    // present and its editor is open: nothing is checked on the way.
    toolbar::TextFieldModel& model() { return view.recognised.ocr()->full_text.field()->model(); }
    // Gives equal values at each call, so a lease made from one call agrees with a later one until
    // a case alters its own copy.
    ResultInputFacts facts() const { return {7, 9, &view, true, {0, 0}}; }
};

// Each case has two hooks: between changes the view after the lease is made, and at_input changes
// just the facts presented with the input. That separates a changed result, editor or layer from a
// changed window, focus or scroll.
TEST(ResultInputLease, TheInputMethodIsHeardOnlyWhileThePaintedResultHolds) {
    struct Case {
        const char* name;
        std::function<void(Editing&)> between;
        std::function<void(ResultInputFacts&)> at_input;
        bool allowed;
    } cases[] = {
        {"as painted", [](Editing&) {}, [](ResultInputFacts&) {}, true},
        {"another window", [](Editing&) {}, [](ResultInputFacts& f) { f.window_id = 8; }, false},
        {"the editor lost the keyboard", [](Editing&) {}, [](ResultInputFacts& f) { f.editor_focused = false; }, false},
        {"the panel scrolled", [](Editing&) {}, [](ResultInputFacts& f) { f.scroll.y = 12; }, false},
        {"the result was replaced",
         [](Editing& e) {
             // The new result has the same text and boxes and its editor is open again, so
             // comparing contents would find no difference. The lease must still refuse, which
             // means it tells one installed result from another.
             install_capture_ocr_result(e.view, two_lines(), false);
             ASSERT_TRUE(open_full_text_editor(e.view, e.host));
         },
         [](ResultInputFacts&) {}, false},
        {"the boxes were switched on", [](Editing& e) { e.view.recognised.ocr()->panel.set_boxes_visible(true); },
         [](ResultInputFacts&) {}, false},
        {"the window's scale changed", [](Editing& e) { e.view.session.set_scale_factor(2); }, [](ResultInputFacts&) {}, false},
        {"the caret moved without an edit", [](Editing& e) { e.model().select_range(1, 1); }, [](ResultInputFacts&) {}, false},
        {"the editor was collapsed", [](Editing& e) { ASSERT_TRUE(close_full_text_editor(e.view)); },
         [](ResultInputFacts&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editing e;
        const auto lease = install_result_input_lease(e.view, e.facts(), new_result_token());
        ASSERT_TRUE(lease);
        c.between(e);
        // Taken after the view was changed, then altered by the case, so both kinds of change
        // reach the check below.
        auto facts = e.facts();
        c.at_input(facts);
        EXPECT_EQ(result_input_allowed(e.view, *lease, facts, false), c.allowed);
    }
}

TEST(ResultInputLease, AStaleLeaseStaysDeafUntilTheNextPaint) {
    Editing e;
    const auto first = install_result_input_lease(e.view, e.facts(), new_result_token());
    // A recognition replaces the result: a composition arriving now is ignored, and the lease
    // gives up.
    install_capture_ocr_result(e.view, two_lines(), false);
    // With the editor open again, the refusals that follow cannot come from a closed editor; they
    // come from the lease still naming the earlier result.
    ASSERT_TRUE(open_full_text_editor(e.view, e.host));
    EXPECT_FALSE(result_input_allowed(e.view, *first, e.facts(), false));
    // A refresh carries a lease over an edit of its own result, not over to another result. When
    // it fails it also clears active.
    EXPECT_FALSE(refresh_result_input_lease(e.view, *first, e.facts()));
    EXPECT_FALSE(first->active);
    // The next paint's lease hears; releasing the old one leaves it alone, releasing it ends it.
    const auto second = install_result_input_lease(e.view, e.facts(), new_result_token());
    EXPECT_TRUE(result_input_allowed(e.view, *second, e.facts(), false));
    // The old lease is released after its successor was installed, so a release must act only for
    // the lease it is given and leave the current one in place.
    release_result_input_lease(e.view, *first);
    EXPECT_TRUE(result_input_allowed(e.view, *second, e.facts(), false));
    release_result_input_lease(e.view, *second);
    EXPECT_FALSE(result_input_allowed(e.view, *second, e.facts(), false));
}

// Covers the order a key press needs: the model changes first, then the lease is refreshed, and
// only then is the next input asked about.
TEST(ResultInputLease, AnEditCarriesTheLeaseOverAndAMovedLayerEndsIt) {
    Editing e;
    const auto lease = install_result_input_lease(e.view, e.facts(), new_result_token());
    // Typing: the text changes, the lease takes the edited text and the next key is heard.
    e.model().insert_text("X");
    ASSERT_TRUE(refresh_result_input_lease(e.view, *lease, e.facts()));
    // The X lands after "cd", so the caret stands at the end of the text when the editor opens.
    EXPECT_EQ(lease->target.text, "ab\ncdX");
    EXPECT_TRUE(result_input_allowed(e.view, *lease, e.facts(), true));
    // A second edit starts from the refreshed target instead of the painted one, which shows that
    // the carry-over can be repeated.
    e.model().insert_text("Y");
    ASSERT_TRUE(refresh_result_input_lease(e.view, *lease, e.facts()));
    EXPECT_TRUE(result_input_allowed(e.view, *lease, e.facts(), false));
    // The layer's geometry changed between two edits: the lease ends.
    e.view.recognised.ocr()->panel.set_boxes_visible(true);
    // This edit is of the same kind as the two before it. The boxes switched on just above are the
    // one difference, so they are what makes the refresh fail.
    e.model().insert_text("Z");
    EXPECT_FALSE(refresh_result_input_lease(e.view, *lease, e.facts()));
    EXPECT_FALSE(result_input_allowed(e.view, *lease, e.facts(), false));
}

// The defaults describe a plain single click with the left button, so a case spells out just what
// differs from it.
PressSignature at(float x, float y, int clicks = 1, ui::Modifiers m = {}) {
    return press_signature(ui::MouseButton::left, {x, y}, m, clicks);
}

// The drag threshold is judged on each axis, not by distance: (44, 26) is 4 away from (40, 30) on
// both axes, about 5.7 in a straight line, and still matches, while 4.5 on x alone does not.
TEST(ResultInputLease, AReleaseCompletesItsPressOnlyAsThePressLeftIt) {
    const PressSignature press = at(40, 30);
    struct Case {
        const char* name;
        std::optional<PressSignature> release;
        bool matches;
    } cases[] = {
        {"the same place", at(40, 30), true},
        {"within the drag threshold", at(44, 26), true},
        {"past it", at(44.5F, 30), false},
        {"a double click", at(40, 30, 2), false},
        {"Shift held", at(40, 30, 1, {.shift = true}), false},
        {"another button", press_signature(ui::MouseButton::right, {40, 30}, {}, 1), false},
        {"no release", PressSignature{40, 30, 1, 0, true, 2}, false},
        {"nothing", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(release_signature_matches(press, c.release), c.matches);
    }
}

// The press is stored with everything its release must still agree with: the target, the button
// and place, the text, the focus and the editing state. Each refused case upsets one of these or
// one of the release's own flags.
TEST(ResultInputLease, APendingPressIsTakenOnceAndOnlyWhenItsReleaseCompletesIt) {
    struct Case {
        const char* name;
        std::function<void(Editing&)> between;
        std::function<void(ResultRelease&)> release;
        bool taken;
    } cases[] = {
        {"completed", [](Editing&) {}, [](ResultRelease&) {}, true},
        {"the primary button still down (a synthetic release)", [](Editing&) {},
         [](ResultRelease& r) { r.primary_down = true; }, false},
        {"a window holds the mouse capture", [](Editing&) {}, [](ResultRelease& r) { r.pointer_captured = true; }, false},
        {"the focus moved", [](Editing&) {}, [](ResultRelease& r) { r.focus = 4; }, false},
        {"not confirmed by the release", [](Editing&) {}, [](ResultRelease& r) { r.confirmed = false; }, false},
        {"the text changed", [](Editing& e) { e.model().insert_text("!"); }, [](ResultRelease&) {}, false},
        {"a recognition replaced the result",
         [](Editing& e) {
             // The text is the same again, so the text comparison alone would let this press
             // through; the stored target is what rules it out.
             install_capture_ocr_result(e.view, two_lines(), false);
             ASSERT_TRUE(open_full_text_editor(e.view, e.host));
         },
         [](ResultRelease&) {}, false},
        {"a drawing tool was chosen", [](Editing& e) { testing::set_tool_alone(e.view.editing, annotation::Tool::Rectangle); },
         [](ResultRelease&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editing e;
        auto target = current_result_target(e.view);
        ASSERT_TRUE(target);
        // The target was read before the case's change, so the stored press describes the view as
        // it was when the button went down.
        e.view.recognised.ocr()->lease_cell->set_pending_press(
            {*target, ui::MouseButton::left, at(40, 30), e.model().text(), 3, current_editing_state(e.view), new_result_token()});
        c.between(e);
        // Agrees with the stored press by default: focus 3 on both sides, and a place 1 pixel to
        // the right, well within the threshold.
        ResultRelease release{true, "", at(41, 30), ui::MouseButton::left, 3, false, false};
        // Read after the change, so an inserted "!" shows up in the release but not in the stored
        // press. The check for an open editor comes first because model() needs one.
        const std::string text = e.view.recognised.ocr() && e.view.recognised.ocr()->full_text.is_open() ? e.model().text() : "";
        release.text = text;
        // Runs last, so that what the case sets is not overwritten by the defaults above.
        c.release(release);
        EXPECT_EQ(take_pending_result_press(e.view, release).has_value(), c.taken);
        // Taken or dropped, it is gone.
        EXPECT_FALSE(e.view.recognised.ocr()->lease_cell->pending_press());
    }
}

}  // namespace
}  // namespace brivanta::capture_view

#include <gtest/gtest.h>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/selection.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/object_geometry.hpp"
#include "capture_view/capture_pointer.hpp"
#include "capture_view/capture_text_press.hpp"
#include "capture_view/editor_setup.hpp"
#include "support/offscreen_qt.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using P = core::Point<std::int32_t>;
using testing::pattern_view;
using testing::RecordingHost;

constexpr std::string_view kText = "ab c";

// A view with the Text tool and one committed Text object holding `kText`; its box in `box`.
CaptureView view_with_text(annotation::Rect& box) {
    brivanta::testing::start_offscreen_qt();  // text boxes are measured with the text engine
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::Text);
    RecordingHost host;
    capture_view_pointer_down(view, {{10, 20}, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_up(view, {{10, 20}, ui::MouseButton::left, 1, {}}, host);
    view.editing.apply(annotation::editor_replace_edit_text, std::string(kText));
    view.editing.apply(annotation::editor_commit_text_edit);
    view.editing.apply(annotation::editor_clear_selection);
    view.editing.forget_previous_click();
    box = annotation::annotation_bounds(view.editing.editor().document.entries.at(0).object);
    return view;
}

// Inside the text's body, below the middle so that no handle of the box is within reach.
P left_inside(const annotation::Rect& box) {
    return {static_cast<std::int32_t>(box.x + 5), static_cast<std::int32_t>(box.y + box.height / 2 + 8)};
}
P right_inside(const annotation::Rect& box) {
    return {static_cast<std::int32_t>(box.x + box.width - 5), static_cast<std::int32_t>(box.y + box.height / 2 + 8)};
}

// A click of the Text tool on existing text opens that text with the caret under the press; a
// drag of at least 3 pixels selects from press to release. Neither adds a history step.
TEST(CaptureTextPress, ATextToolPressOpensTheTextAndPlacesTheCaretAtTheRelease) {
    struct Case {
        const char* name;
        bool from_left;
        bool to_right;
        std::size_t anchor, caret;
    };
    const Case cases[] = {
        {"click at the start", true, false, 0, 0},
        {"click at the end", false, true, kText.size(), kText.size()},
        {"drag start to end", true, true, 0, kText.size()},
    };
    for (const auto& c : cases) {
        annotation::Rect box;
        auto view = view_with_text(box);
        RecordingHost host;
        const auto undo_depth = view.editing.editor().document.revision;
        const P press = c.from_left ? left_inside(box) : right_inside(box);
        const P release = c.to_right ? right_inside(box) : left_inside(box);
        capture_view_pointer_down(view, {press, ui::MouseButton::left, 1, {}}, host);
        ASSERT_TRUE(view.pointer.text_press()) << c.name;
        ASSERT_TRUE(view.editing.editor().text_edit) << c.name;
        EXPECT_TRUE(view.editing.editor().text_edit->existing) << c.name;
        capture_view_pointer_move(view, release, false);
        capture_view_pointer_up(view, {release, ui::MouseButton::left, 1, {}}, host);
        EXPECT_FALSE(view.pointer.text_press()) << c.name;
        EXPECT_EQ(view.pointer.text_caret().anchor, c.anchor) << c.name;
        EXPECT_EQ(view.pointer.text_caret().caret, c.caret) << c.name;
        EXPECT_EQ(view.editing.editor().document.revision, undo_depth) << c.name;
        EXPECT_GE(host.pointer_releases, 1) << c.name;
    }
}

// When the document changed between press and release the caret stays where opening the edit
// put it (the whole text after the anchor at 0).
TEST(CaptureTextPress, AStaleTextPressPlacesNoCaret) {
    annotation::Rect box;
    auto view = view_with_text(box);
    RecordingHost host;
    capture_view_pointer_down(view, {right_inside(box), ui::MouseButton::left, 1, {}}, host);
    ASSERT_TRUE(view.pointer.text_press());
    capture_view::testing::set_document_revision(view.editing, view.editing.editor().document.revision + 1);
    capture_view_pointer_up(view, {right_inside(box), ui::MouseButton::left, 1, {}}, host);
    EXPECT_FALSE(view.pointer.text_press());
    EXPECT_EQ(view.pointer.text_caret().anchor, 0u);
    EXPECT_EQ(view.pointer.text_caret().caret, kText.size());
}

// Inside the open edit a press moves the caret, Shift extends from the kept end, a drag selects,
// a double click takes a word and a third click the whole text.
TEST(CaptureTextPress, PressesInsideTheOpenEditMoveTheCaret) {
    annotation::Rect box;
    auto view = view_with_text(box);
    RecordingHost host;
    capture_view_pointer_down(view, {left_inside(box), ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_up(view, {left_inside(box), ui::MouseButton::left, 1, {}}, host);
    ASSERT_TRUE(view.editing.editor().text_edit);
    EXPECT_EQ(view.pointer.text_caret().caret, 0u);

    ui::Modifiers shift;
    shift.shift = true;
    capture_view_pointer_down(view, {right_inside(box), ui::MouseButton::left, 1, shift}, host);
    EXPECT_TRUE(view.pointer.text_caret().drag_selecting);
    capture_view_pointer_up(view, {right_inside(box), ui::MouseButton::left, 1, shift}, host);
    EXPECT_FALSE(view.pointer.text_caret().drag_selecting);
    EXPECT_EQ(view.pointer.text_caret().anchor, 0u);
    EXPECT_EQ(view.pointer.text_caret().caret, kText.size());

    capture_view_pointer_down(view, {right_inside(box), ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_move(view, left_inside(box), false);
    capture_view_pointer_up(view, {left_inside(box), ui::MouseButton::left, 1, {}}, host);
    EXPECT_EQ(view.pointer.text_caret().anchor, kText.size());
    EXPECT_EQ(view.pointer.text_caret().caret, 0u);

    // A double click takes the word under the point; a third click the whole text.
    capture_view_pointer_down(view, {left_inside(box), ui::MouseButton::left, 2, {}}, host);
    EXPECT_FALSE(view.pointer.text_caret().drag_selecting);
    capture_view_pointer_up(view, {left_inside(box), ui::MouseButton::left, 2, {}}, host);
    EXPECT_EQ(view.pointer.text_caret().anchor, 0u);
    EXPECT_EQ(view.pointer.text_caret().caret, 2u);
    capture_view_pointer_down(view, {left_inside(box), ui::MouseButton::left, 3, {}}, host);
    capture_view_pointer_up(view, {left_inside(box), ui::MouseButton::left, 3, {}}, host);
    EXPECT_EQ(view.pointer.text_caret().anchor, 0u);
    EXPECT_EQ(view.pointer.text_caret().caret, kText.size());
    EXPECT_TRUE(view.editing.editor().text_edit);
}

// A press while the input method composes in the open text is swallowed: the edit stays open
// and the caret where it was.
TEST(CaptureTextPress, APressDuringACompositionIsSwallowed) {
    annotation::Rect box;
    auto view = view_with_text(box);
    RecordingHost host;
    capture_view_pointer_down(view, {left_inside(box), ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_up(view, {left_inside(box), ui::MouseButton::left, 1, {}}, host);
    ASSERT_TRUE(view.editing.editor().text_edit);
    view.input_holds.set_composing(true);
    const auto caret = view.pointer.text_caret();
    EXPECT_TRUE(capture_view_pointer_down(view, {{90, 5}, ui::MouseButton::left, 1, {}}, host));
    EXPECT_TRUE(view.editing.editor().text_edit);
    EXPECT_FALSE(view.pointer_press.active());
    EXPECT_EQ(view.pointer.text_caret().serial, caret.serial);
}

}  // namespace
}  // namespace brivanta::capture_view

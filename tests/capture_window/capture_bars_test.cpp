/*
 * Checks two steps between the capture toolbar and the capture view. Packed toolbar words go
 * through capture_action_of and are compared with the view actions expected of them, or with
 * nullopt for a word that names none. The property row's request is then read from one annotation
 * editor twice, before and after an object is selected.
 */
#include "capture_window/capture_bars.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "annotation/editor/editor.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/object.hpp"
#include "toolbar/editor_property_row.hpp"

namespace brivanta::capture_window {
namespace {

using Kind = capture_view::CaptureActionKind;
using annotation::Tool;

// Each toolbar word against the view's action its bytes name, computed by hand.
TEST(CaptureBars, ToolbarWordsBecomeTheViewsActions) {
    struct Case {
        toolbar::CaptureAction word;
        std::optional<capture_view::CaptureAction> want;
    };
    // The expected values show where an argument lands: CustomColor arrives as 17 in the first
    // number with its 2 in the second, RecognizeMenu's 4 in the first, and the rotation's -12.5 in
    // the float after two zeros.
    const Case cases[] = {
        {toolbar::select_tool_action(Tool::Arrow), capture_view::CaptureAction{Kind::SelectTool, static_cast<std::uint8_t>(Tool::Arrow)}},
        {toolbar::toggle_popup_action(toolbar::PopupKind::CustomColor, 2), capture_view::CaptureAction{Kind::TogglePopup, 17, 2}},
        {toolbar::toggle_popup_action(toolbar::PopupKind::None), capture_view::CaptureAction{Kind::TogglePopup, 0, 0}},
        {toolbar::capture_action(toolbar::CaptureCommand::Copy), capture_view::CaptureAction{Kind::Copy}},
        {toolbar::capture_action(toolbar::CaptureCommand::RecognizeMenu, 4), capture_view::CaptureAction{Kind::RecognizeMenu, 4}},
        {toolbar::rotate_by_action(-12.5f), capture_view::CaptureAction{Kind::RotateSelection, 0, 0, -12.5f}},
        {0x0000'0000'0000'00C8, std::nullopt},  // past the last kind
    };
    // A failure prints the word in hex, so its bytes can be read off directly.
    for (const auto& c : cases) EXPECT_EQ(capture_action_of(c.word), c.want) << std::hex << c.word;
}

// The row is built for the focused object's tool, else the current tool, with the selection's count.
TEST(CaptureBars, ThePropertyRowsRequestFollowsTheSelection) {
    auto editor = annotation::new_annotation_editor({0, 0, 400, 300}, annotation::EditorRect{0, 0, 400, 300});
    annotation::editor_set_tool(editor, Tool::Pen);
    auto request = toolbar::property_bar_request(editor);
    EXPECT_EQ(request.tool, Tool::Pen);
    EXPECT_EQ(request.selection_count, 0u);

    const auto text = annotation::editor_insert_object(
        editor, annotation::new_annotation_object(Tool::Text, {10, 10}, annotation::editor_tool_style(editor)));
    // Pen is still the last tool the test set, so the Text expected next has to come from this
    // selection.
    editor.selected = text;
    request = toolbar::property_bar_request(editor);
    EXPECT_EQ(request.tool, Tool::Text);
    EXPECT_EQ(request.selection_count, 1u);
    EXPECT_TRUE(request.single_text);
    EXPECT_FALSE(request.single_arrow);
}

}  // namespace
}  // namespace brivanta::capture_window

/*
 * Covers what the editor remembers between uses of a tool, and the cleaning of text typed into it.
 * Styles are kept per tool in tool_styles, while ToolPresets holds the presets that differ from
 * the built-in defaults and records which of them have changed. Every preset update passes through
 * field by field checks against a fallback style. The remaining tests follow text through range
 * edits, single line normalisation and the adapter that commits it.
 */
#include <gtest/gtest.h>

#include <string>

#include "annotation/editor/operations.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/editor/tool_memory.hpp"
#include "annotation/style_presets.hpp"
#include "annotation/text/single_line.hpp"
#include "editor_fixture.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::annotation {
namespace {

using namespace testing;

TEST(ToolMemory, PersistedPairsEndWithTheLiveTool) {
    AnnotationEditor editor = canvas_editor();
    EXPECT_TRUE(editor_tool_styles(editor).empty());
    editor_set_tool(editor, Tool::Pen);
    // Choosing a tool is enough to make it appear here, even though no style has been edited yet.
    const auto pairs = editor_tool_styles(editor);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, Tool::Pen);
    EXPECT_TRUE(annotation_style_equals(pairs[0].second, default_annotation_style()));
}

TEST(ToolMemory, HighlighterShapeIsRememberedFromAnyTool) {
    AnnotationEditor editor = canvas_editor();
    editor_set_tool(editor, Tool::Pen);
    EXPECT_FALSE(editor_highlighter_is_line(editor));
    // Pen stays the active tool. The call creates the highlighter's own entry, filled with that
    // tool's colour, width and blend, which is why at() finds it below.
    editor_set_highlighter_shape(editor, HighlighterShape::Line);
    const AnnotationStyle& remembered = editor.tool_styles.at(Tool::Highlighter);
    EXPECT_EQ(remembered.color, 0xFFD43Bu);
    EXPECT_EQ(remembered.width, 24.0F);
    EXPECT_EQ(remembered.highlighter_blend, HighlighterBlend::Multiply);
    EXPECT_TRUE(editor_highlighter_is_line(editor));
}

TEST(ToolMemory, SpotlightUpdatesKeepTheTopmostSpotlightsLook) {
    AnnotationEditor editor = canvas_editor();
    AnnotationStyle look = tool_default_style(Tool::Spotlight);
    look.width = 7;
    look.opacity = 0.3F;
    editor_insert_object(editor, box_object(Tool::Spotlight, {10, 10}, {60, 60}, look));
    editor_select_in_scope(editor, 1);
    AnnotationStyle recoloured = look;
    recoloured.color = 0x112233;
    // Compares the two styles passed in and returns an update only if they differ. The changed
    // colour is taken over, while width 7 and opacity 0.3 stay as the spotlight has them.
    const auto update = spotlight_style_update(editor, look, recoloured);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->color, 0x112233u);
    EXPECT_EQ(update->width, 7.0F);
    EXPECT_EQ(update->opacity, 0.3F);
    EXPECT_FALSE(spotlight_style_update(editor, look, look));
    // Computing the update stores nothing; this call writes it to tool_styles.
    editor_remember_spotlight_style(editor, update);
    EXPECT_EQ(editor.tool_styles.at(Tool::Spotlight).color, 0x112233u);
}

TEST(ToolPresetStore, UpdatesAreSanitisedAndTrackTheSavedState) {
    ToolPresets presets;
    AnnotationStyle thin;
    thin.width = 0.1F; // below the 0.25 minimum: the previous width stays
    thin.color = 0x00FF00;
    // Fields are judged one at a time: width 0.1 is refused and stays at 4, but the colour in the
    // same update is accepted, so the call still reports a change.
    EXPECT_TRUE(update_tool_preset(presets, Tool::Pen, thin));
    EXPECT_EQ(presets.current.at(Tool::Pen).width, 4.0F);
    EXPECT_EQ(presets.current.at(Tool::Pen).color, 0x00FF00u);
    EXPECT_TRUE(presets.changed.contains(Tool::Pen));
    // Sending the stored preset again is no change, which lets callers use the result to decide
    // whether anything needs saving.
    EXPECT_FALSE(update_tool_preset(presets, Tool::Pen, presets.current.at(Tool::Pen)));
    // Back to the built-in default removes the entry, and matches the (empty) saved state.
    EXPECT_TRUE(update_tool_preset(presets, Tool::Pen, tool_default_style(Tool::Pen)));
    EXPECT_FALSE(presets.current.contains(Tool::Pen));
    EXPECT_FALSE(presets.changed.contains(Tool::Pen));
    EXPECT_FALSE(update_tool_preset(presets, Tool::Pen, tool_default_style(Tool::Pen)));
    // These tools take no preset at all. The green colour in thin differs from the default, so the
    // refusal comes from the tool and not from an unchanged value.
    for (const Tool tool : {Tool::Crop, Tool::Edit, Tool::Lasso, Tool::SmartMosaic})
        EXPECT_FALSE(update_tool_preset(presets, tool, thin));
}

TEST(ToolPresetStore, SanitiserKeepsEachFieldWithinItsToolsRange) {
    const AnnotationStyle fallback;
    AnnotationStyle spotlight;
    spotlight.width = 0;
    // Zero is a valid width for a spotlight, so it must not be replaced by the fallback as a pen's
    // 0.1 is.
    EXPECT_EQ(sanitize_tool_preset(Tool::Spotlight, spotlight, fallback, 1).width, 0.0F);
    AnnotationStyle fill;
    fill.width = 60;
    // An excessive width is replaced by the fallback's width, not cut down to the tool's maximum.
    EXPECT_EQ(sanitize_tool_preset(Tool::LocalFill, fill, fallback, 1).width, fallback.width);
    AnnotationStyle effect;
    effect.effect_radius = 12;
    EXPECT_EQ(sanitize_tool_preset(Tool::Mosaic, effect, fallback, 1).effect_radius, 12.0F);
    EXPECT_EQ(sanitize_tool_preset(Tool::Ellipse, effect, fallback, 1).effect_radius, 0.0F);
    AnnotationStyle corners;
    // One bad corner discards the whole set: {4, 4, -1, 4} becomes {1, 2, 3, 4}, never a mixture
    // of the two.
    corners.rectangle_radii = std::array<float, 4>{4, 4, -1, 4};
    AnnotationStyle rounded_fallback;
    rounded_fallback.rectangle_radii = std::array<float, 4>{1, 2, 3, 4};
    EXPECT_EQ(sanitize_tool_preset(Tool::Rectangle, corners, rounded_fallback, 1).rectangle_radii,
              rounded_fallback.rectangle_radii);
    // Even valid corner radii are dropped for a tool that draws no rectangle.
    EXPECT_FALSE(sanitize_tool_preset(Tool::Ellipse, rounded_fallback, fallback, 1).rectangle_radii);
}

TEST(TextEditRange, RangesReplaceOnCharacterBoundariesAndDropControls) {
    brivanta::testing::start_offscreen_qt(); // every edit refits the box through the text engine
    AnnotationEditor editor = canvas_editor();
    editor_set_tool(editor, Tool::Text);
    editor.text_edit = TextEdit{false, 0, box_object(Tool::Text, {10, 10}, {200, 40}), false};
    editor.text_edit->object.text = "ab€d";
    // Offsets count UTF-8 bytes and the end is exclusive. The euro sign takes bytes 2 to 4, so the
    // range 2 to 5 replaces exactly that character. The explicit length 5 keeps the trailing NUL
    // in the input; NUL and escape are then dropped, while the tab stays.
    editor_replace_edit_range(editor, 2, 5, std::string("X\x1B\tY\0", 5));
    EXPECT_EQ(editor.text_edit->object.text, "abX\tYd");
    // The text is now 6 bytes long, so an end of 9 is out of range and the whole call is ignored
    // instead of being shortened to fit.
    editor_replace_edit_range(editor, 1, 9, "Z"); // past the end: nothing
    EXPECT_EQ(editor.text_edit->object.text, "abX\tYd");
    EXPECT_TRUE(editor_discard_text_edit(editor));
    EXPECT_FALSE(editor.text_edit);
    EXPECT_FALSE(editor_discard_text_edit(editor));
}

TEST(SingleLineText, LineBreaksBecomeSpacesAndControlsGo) {
    struct Case {
        std::string in;
        std::string out;
    };
    // CR LF counts as one break and gives one space, but LF CR counts as two. A tab turns into a
    // space here, unlike in a range edit. Some literals are split before the "b" because it is a
    // hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"a\r\nb", "a b"},
        {"a\n\rb", "a  b"},
        {"a\tb", "a b"},
        {"a\x07" "b", "ab"},
        {"a\xE2\x80\xA8" "b", "a b"}, // line separator
        {"a\xFF" "b", "ab"},          // not UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalize_single_line_text(c.in), c.out) << c.in;
    EXPECT_EQ(normalize_single_line_text(std::string(5000, 'x')).size(), 4096u);
}

TEST(SingleLineText, AdaptersCommitOnlyChanges) {
    ControlledTextAdapter adapter;
    adapter.committed = "same";
    adapter.restore = TextRestorePoint{1, 2, true};
    // Committing unchanged text returns false but still clears the restore point, so a stale one
    // cannot be picked up later.
    EXPECT_FALSE(commit_adapter_text_if_changed(adapter, "same"));
    EXPECT_FALSE(adapter.restore);
    EXPECT_TRUE(commit_adapter_text_if_changed(adapter, "new"));
    EXPECT_EQ(adapter.committed, "new");
    adapter.restore = TextRestorePoint{0, 3, false};
    // Taking the restore point empties it, so it can be used once. Its text is the committed
    // "new", not something stored when the point was set.
    const auto restore = take_adapter_restore_point(adapter);
    ASSERT_TRUE(restore);
    EXPECT_EQ(restore->text, "new");
    EXPECT_FALSE(take_adapter_restore_point(adapter));
    // Numbers without a name give an empty optional, and each of the two views has its own lookup.
    EXPECT_EQ(capture_view_output_action_name(37), std::optional<std::string_view>("QuickSave"));
    EXPECT_FALSE(capture_view_output_action_name(15));
    EXPECT_EQ(pin_view_output_action_name(35), std::optional<std::string_view>("CopyParagraphText"));
}

} // namespace
} // namespace brivanta::annotation

/*
 * Checks a drawing handed over with a picture and installs it in an editor view. The check belongs
 * before the installation, which takes the drawing's document without looking at its size. The
 * finish is merged and clamped first, and its preset is then read from the result.
 */
#include "capture_window/image_editor_seed.hpp"

#include <cmath>

#include "annotation/editor/operations.hpp"

namespace brivanta::capture_window {

using selection_finish::SelectionFinishPreset;

// The order of the tests matters: both switches together come before either alone, and corners
// count only when both are off, so shadow with corners is still Card.
SelectionFinishPreset seed_finish_preset(const settings::SelectionFinishStyle& style) {
    const bool shadow = style.shadow != 0;
    const bool border = style.border != 0;
    if (shadow && border) return SelectionFinishPreset::Window;
    if (shadow) return SelectionFinishPreset::Card;
    if (border) return SelectionFinishPreset::Stroke;
    if (style.corner != 0) return SelectionFinishPreset::Round;
    return SelectionFinishPreset::Raw;
}

settings::SelectionFinishStyle merged_finish_style(const settings::SelectionFinishStyle& current,
                                                   const settings::SelectionFinishStyle& style) {
    // The switches come from the new style as they are; only the four numbers can fall back. An
    // infinite blur over a current 12 becomes 12, and the clamp, coming last, bounds kept values
    // too.
    settings::SelectionFinishStyle merged = style;
    const auto keep_finite = [](float& value, float previous) {
        if (!std::isfinite(value)) value = previous;
    };
    keep_finite(merged.corner_radius, current.corner_radius);
    keep_finite(merged.shadow_blur, current.shadow_blur);
    keep_finite(merged.shadow_opacity, current.shadow_opacity);
    keep_finite(merged.border_thickness, current.border_thickness);
    return selection_finish::copy_clamped_selection_finish_style(merged);
}

core::Result<void> check_image_editor_seed(const image::BgraImage& image, const ImageEditorSeed& seed) {
    constexpr std::uint32_t kMaxSide = 65535;
    constexpr std::uint64_t kMaxPixels = 32'000'000;
    // Computed in 64 bits because it runs before the side limits are tested: 65536 × 65536 would
    // be 0 in 32 bits.
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide || pixels > kMaxPixels) {
        return core::Error::untranslated(core::ErrorKind::bad_input, "文字贴图尺寸无效");
    }
    const auto& canvas = seed.editor.canvas;
    if (canvas.width != image.width || canvas.height != image.height || image.pixels.size() != pixels * 4) {
        return core::Error::untranslated(core::ErrorKind::bad_input, "贴图编辑来源与完整内容文档尺寸不匹配");
    }
    return core::ok();
}

void apply_image_editor_seed(capture_view::CaptureView& view, std::optional<ImageEditorSeed> seed,
                             annotation::Tool tool) {
    auto& editor = view.editing.writable_editor();
    if (seed) {
        annotation::AnnotationEditor taken = std::move(seed->editor);
        // What the user set up for each tool since wins over what the seed remembered.
        for (const auto& [kind, style] : editor.tool_styles) taken.tool_styles[kind] = style;
        // Must be copied before the assignment below replaces the view's editor.
        taken.area = editor.area;
        editor = std::move(taken);
        // The preset is taken from the merged style, not from the seed's, so it matches the finish
        // the view really gets.
        const auto style = merged_finish_style(view.output.finish_style(), seed->finish);
        view.output.choose_finish(style, static_cast<std::uint8_t>(seed_finish_preset(style)));
    }
    // Set last, so that it applies to the seed's editor too; a tool set earlier would be lost with
    // the replaced editor.
    annotation::editor_set_tool(editor, tool);
}

}  // namespace brivanta::capture_window

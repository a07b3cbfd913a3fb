/*
 * Builds a tool's starting style by laying a row of overrides over the common default style. The
 * base for stored presets starts from that same result and then replaces opacity and blend for
 * some tools, so a change to a row reaches both.
 */
#include "annotation/tool_styles.hpp"

#include "annotation/style_fields.hpp"

namespace brivanta::annotation {

AnnotationStyle tool_default_style(Tool tool) {
    struct Row {
        Tool tool;
        std::uint32_t color;
        float width;
        float opacity;
        HighlighterBlend blend;
    };
    // Tools without a row keep the common default unchanged, and fields outside these four come
    // from it for every tool.
    static constexpr Row kRows[] = {
        {Tool::Highlighter, 0xFFD43B, 24, 1.0F, HighlighterBlend::Multiply},
        {Tool::HighlighterRect, 0xFFD43B, 24, 1.0F, HighlighterBlend::Multiply},
        {Tool::Watermark, 0xFF4B5C, 24, 0.35F, HighlighterBlend::Alpha},
        {Tool::MosaicBrush, 0xFF4B5C, 48, 1.0F, HighlighterBlend::Alpha},
        {Tool::BlurBrush, 0xFF4B5C, 48, 1.0F, HighlighterBlend::Alpha},
        {Tool::LocalFill, 0xFF4B5C, 10, 1.0F, HighlighterBlend::Alpha},
        {Tool::Spotlight, 0xFFFFFF, 2, 0.5F, HighlighterBlend::Alpha},
        {Tool::Eraser, 0xFF4B5C, 48, 1.0F, HighlighterBlend::Alpha},
        {Tool::PixelEraser, 0xFF4B5C, 16, 1.0F, HighlighterBlend::Alpha},
    };
    AnnotationStyle style = default_annotation_style();
    for (const Row& row : kRows) {
        // The loop does not stop at a match, so a second row for the same tool would win over the
        // first.
        if (row.tool != tool) continue;
        style.color = row.color;
        style.width = row.width;
        style.opacity = row.opacity;
        style.highlighter_blend = row.blend;
    }
    return style;
}

AnnotationStyle preset_reader_base_style(Tool tool) {
    AnnotationStyle style = tool_default_style(tool);
    // These assignments must follow the defaults they replace; colour and width stay as the tool's
    // row set them.
    if (carries_highlighter_blend(tool)) {
        style.opacity = 0.35F;
        style.highlighter_blend = HighlighterBlend::Alpha;
    }
    return style;
}

}  // namespace brivanta::annotation

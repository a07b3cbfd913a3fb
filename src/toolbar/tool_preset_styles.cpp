#include "toolbar/tool_preset_styles.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/text/format.hpp"
#include "toolbar/color_picker.hpp"
#include "toolbar/tool_presets_store.hpp"

namespace brivanta::toolbar {
namespace {

using annotation::ArrowHead;
using annotation::HighlighterBlend;
using annotation::HighlighterShape;
using annotation::TextAlignment;

constexpr std::string_view kDefaultFace = "Microsoft YaHei UI";

bool within(float value, float low, float high) { return std::isfinite(value) && value >= low && value <= high; }

bool ascii_iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string_view alignment_name(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Center: return "center";
        case TextAlignment::Right: return "right";
        case TextAlignment::Left: break;
    }
    return "left";
}

std::string_view arrow_head_name(ArrowHead head) {
    switch (head) {
        case ArrowHead::Triangle: return "triangle";
        case ArrowHead::Dart: return "dart";
        case ArrowHead::Open: break;
    }
    return "open";
}

bool corners_valid(const std::array<float, 4>& radii) {
    return std::all_of(radii.begin(), radii.end(), [](float r) { return within(r, 0, 2048); });
}

settings::PresetFields base_fields(Tool tool);

std::map<Tool, AnnotationStyle> styles_of(const std::map<Tool, settings::PresetFields>& presets,
                                          const FontCatalogue& fonts) {
    std::map<Tool, AnnotationStyle> styles;
    for (const auto& [tool, fields] : presets)
        styles[tool] = style_from_preset(tool, fields, preset_reader_base_style(tool), fonts);
    return styles;
}

settings::PresetFields base_fields(Tool tool) { return preset_fields_of(preset_reader_base_style(tool)); }

}  // namespace

AnnotationStyle preset_reader_base_style(Tool tool) {
    AnnotationStyle style;
    switch (tool) {
        case Tool::Highlighter: case Tool::HighlighterRect:
            style.color = 0xFFD43B, style.width = 24, style.opacity = 0.35f;
            break;
        case Tool::Watermark: style.width = 24, style.opacity = 0.35f; break;
        case Tool::MosaicBrush: case Tool::BlurBrush: case Tool::Eraser: style.width = 48; break;
        case Tool::LocalFill: style.width = 10; break;
        case Tool::Spotlight: style.color = 0xFFFFFF, style.width = 2, style.opacity = 0.5f; break;
        case Tool::PixelEraser: style.width = 16; break;
        default: break;
    }
    return style;
}

AnnotationStyle builtin_tool_style(Tool tool) {
    auto style = preset_reader_base_style(tool);
    if (tool == Tool::Highlighter || tool == Tool::HighlighterRect) {
        style.opacity = 1;
        style.highlighter_blend = HighlighterBlend::Multiply;
    }
    return style;
}

std::optional<std::uint32_t> parse_preset_color(std::string_view text) {
    if (text.starts_with('#'))
        text.remove_prefix(1);
    else if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
        return std::nullopt;
    return parse_hex_color(text);
}

FontCatalogue system_font_catalogue() {
    return {[](std::string_view name) { return annotation::find_font_family_index(name); },
            static_cast<std::uint64_t>(annotation::font_families().size())};
}

AnnotationStyle sanitize_preset_style(Tool tool, const AnnotationStyle& style, const AnnotationStyle& base,
                                      std::uint64_t font_count) {
    auto out = style;
    const auto colour = [](std::uint32_t& value, std::uint32_t fallback) {
        if (value > 0xFFFFFF) value = fallback;
    };
    const auto ranged = [](float& value, float low, float high, float fallback) {
        if (!within(value, low, high)) value = fallback;
    };
    colour(out.color, base.color);
    colour(out.text.outline_color, base.text.outline_color);
    colour(out.text.background_color, base.text.background_color);
    if (out.block_size < 2 || out.block_size > 128) out.block_size = base.block_size;
    const float width_min = tool == Tool::Spotlight ? 0 : tool == Tool::LocalFill ? 1 : 0.25f;
    ranged(out.width, width_min, tool == Tool::LocalFill ? 50 : 512, base.width);
    ranged(out.opacity, 0, 1, base.opacity);
    ranged(out.text.background_opacity, 0, 1, base.text.background_opacity);
    ranged(out.radius, 0, 2048, base.radius);
    if (tool == Tool::Mosaic || tool == Tool::Blur)
        ranged(out.effect_radius, 0, 2048, base.effect_radius);
    else
        out.effect_radius = base.effect_radius;
    if (tool != Tool::Rectangle)
        out.rectangle_radii.reset();
    else if (out.rectangle_radii && !corners_valid(*out.rectangle_radii))
        out.rectangle_radii = base.rectangle_radii;
    ranged(out.font_size, 1, 1024, base.font_size);
    ranged(out.text.outline_width, 0, 128, base.text.outline_width);
    ranged(out.text.background_radius, 0, 2048, base.text.background_radius);
    if (out.text.font.index >= font_count) out.text.font = base.text.font;
    return out;
}

settings::PresetFields preset_fields_of(const AnnotationStyle& style) {
    settings::PresetFields fields;
    fields.color = hex_color_text(style.color);
    fields.width = style.width;
    fields.block_size = style.block_size;
    fields.opacity = style.opacity;
    fields.filled = style.filled;
    fields.radius = style.radius;
    if (style.rectangle_radii) fields.rectangle_radii = std::vector(style.rectangle_radii->begin(), style.rectangle_radii->end());
    fields.effect_radius = style.effect_radius;
    fields.font_size = style.font_size;
    fields.bold = style.bold;
    fields.font_family = style.text.font.index == 0 ? std::string(kDefaultFace)
                                                     : annotation::font_family_name_at(style.text.font.index);
    fields.italic = style.text.italic;
    fields.underline = style.text.underline;
    fields.strike = style.text.strike;
    fields.text_alignment = std::string(alignment_name(style.text.alignment));
    fields.text_outline = style.text.outline;
    fields.text_outline_color = hex_color_text(style.text.outline_color);
    fields.text_outline_width = style.text.outline_width;
    fields.text_background = style.text.background;
    fields.text_background_color = hex_color_text(style.text.background_color);
    fields.text_background_opacity = style.text.background_opacity;
    fields.text_background_radius = style.text.background_radius;
    fields.arrow_head = std::string(arrow_head_name(style.arrow_head));
    fields.arrow_start = style.arrow_start;
    fields.arrow_end = style.arrow_end;
    fields.dashed = style.dashed;
    fields.pencil_smooth = style.pencil_smooth;
    fields.polyline_smooth = style.polyline_smooth;
    return fields;
}

AnnotationStyle style_from_preset(Tool tool, const settings::PresetFields& f, const AnnotationStyle& base,
                                  const FontCatalogue& fonts) {
    auto style = base;
    style.color = parse_preset_color(f.color).value_or(base.color);
    style.width = f.width;
    style.block_size = f.block_size;
    style.opacity = f.opacity;
    if (f.highlighter_blend && (tool == Tool::Highlighter || tool == Tool::HighlighterRect))
        style.highlighter_blend = *f.highlighter_blend == "multiply" ? HighlighterBlend::Multiply : HighlighterBlend::Alpha;
    if (f.highlighter_shape && tool == Tool::Highlighter)
        style.highlighter_shape = *f.highlighter_shape == "line" ? HighlighterShape::Line : HighlighterShape::Freehand;
    style.filled = f.filled;
    style.radius = f.radius;
    style.rectangle_radii.reset();
    if (tool == Tool::Rectangle && f.rectangle_radii && f.rectangle_radii->size() == 4) {
        const std::array radii{(*f.rectangle_radii)[0], (*f.rectangle_radii)[1], (*f.rectangle_radii)[2],
                               (*f.rectangle_radii)[3]};
        if (corners_valid(radii)) style.rectangle_radii = radii;
    }
    if (f.effect_radius) style.effect_radius = *f.effect_radius;
    style.font_size = f.font_size;
    style.bold = f.bold;
    const bool name_usable = !f.font_family.empty() && f.font_family.size() <= 256 &&
                             std::none_of(f.font_family.begin(), f.font_family.end(),
                                          [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    if (name_usable)
        style.text.font.index = ascii_iequals(f.font_family, kDefaultFace) || !fonts.find
                                    ? 0
                                    : fonts.find(f.font_family).value_or(0);
    style.text.italic = f.italic;
    style.text.underline = f.underline;
    style.text.strike = f.strike;
    if (f.text_alignment == "left") style.text.alignment = TextAlignment::Left;
    if (f.text_alignment == "center") style.text.alignment = TextAlignment::Center;
    if (f.text_alignment == "right") style.text.alignment = TextAlignment::Right;
    style.text.outline = f.text_outline;
    style.text.outline_color = parse_preset_color(f.text_outline_color).value_or(base.text.outline_color);
    style.text.outline_width = f.text_outline_width;
    style.text.background = f.text_background;
    style.text.background_color = parse_preset_color(f.text_background_color).value_or(base.text.background_color);
    style.text.background_opacity = f.text_background_opacity;
    style.text.background_radius = f.text_background_radius;
    if (f.arrow_head == "open") style.arrow_head = ArrowHead::Open;
    if (f.arrow_head == "triangle") style.arrow_head = ArrowHead::Triangle;
    if (f.arrow_head == "dart") style.arrow_head = ArrowHead::Dart;
    style.arrow_start = f.arrow_start;
    style.arrow_end = f.arrow_end;
    style.dashed = f.dashed;
    style.pencil_smooth = f.pencil_smooth;
    style.polyline_smooth = f.polyline_smooth;
    return sanitize_preset_style(tool, style, base, fonts.count);
}

std::map<Tool, AnnotationStyle> read_tool_preset_styles(const settings::PresetsFile& file, const FontCatalogue& fonts) {
    return styles_of(read_tool_presets(file, base_fields), fonts);
}

core::Result<std::map<Tool, AnnotationStyle>> load_tool_preset_styles(const std::filesystem::path& data_dir,
                                                                      const FontCatalogue& fonts) {
    BRIVANTA_TRY(auto presets, load_tool_presets(data_dir, base_fields));
    return styles_of(presets, fonts);
}

}  // namespace brivanta::toolbar

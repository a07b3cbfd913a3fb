/*
 * Holds the tables behind the picker of drawing tools and carries out a choice made in it. The
 * sections are compile-time data that the window draws and the toolbar searches for item ids, so
 * both take their ids from one place. A choice runs against the abstract host in a fixed order:
 * pending fill, closing the picker, annotation mode, tool. The remaining functions look up font
 * families by index or name and measure interface text.
 */
#include "pin_window/chrome/pin_tool_picker.hpp"

#include <array>
#include <cmath>

#include "text/font.hpp"

namespace brivanta::pin_window {
namespace {

using annotation::Tool;

constexpr std::uint8_t code(Tool tool) { return static_cast<std::uint8_t>(tool); }

constexpr std::array<PickerItem, 9> kLines{{
    {"pen", "画笔", "Pen", code(Tool::Pen)},
    {"polyline", "折线", "Polyline", code(Tool::Polyline)},
    {"rectangle", "矩形", "Rectangle", code(Tool::Rectangle)},
    {"ellipse", "椭圆", "Ellipse", code(Tool::Ellipse)},
    {"triangle", "三角形", "Triangle", code(Tool::Triangle)},
    {"diamond", "菱形", "Diamond", code(Tool::Diamond)},
    {"star", "五角星", "Star", code(Tool::Star)},
    {"arrow", "箭头", "Arrow", code(Tool::Arrow)},
    {"serial", "序号", "Number", code(Tool::Serial)},
}};
constexpr std::array<PickerItem, 5> kText{{
    {"text", "文字", "Text", code(Tool::Text)},
    {"watermark", "水印", "Watermark", code(Tool::Watermark)},
    {"highlighter", "荧光笔", "Highlighter", code(Tool::Highlighter)},
    {"highlighter_rect", "高亮框", "Highlight box", code(Tool::HighlighterRect)},
    {"spotlight", "聚光灯", "Spotlight", code(Tool::Spotlight)},
}};
constexpr std::array<PickerItem, 7> kRedact{{
    {"mosaic", "马赛克", "Mosaic", code(Tool::Mosaic)},
    {"blur", "模糊", "Blur", code(Tool::Blur)},
    {"mosaic_brush", "打码笔", "Mosaic brush", code(Tool::MosaicBrush)},
    {"blur_brush", "模糊笔", "Blur brush", code(Tool::BlurBrush)},
    {"local-fill", "填充", "Fill", code(Tool::LocalFill)},
    {"pixel-eraser", "局部橡皮擦", "Pixel eraser", code(Tool::PixelEraser)},
    {"eraser", "对象橡皮擦", "Object eraser", code(Tool::Eraser)},
}};
constexpr std::array<PickerItem, 3> kEdit{{
    {"edit", "对象编辑", "Edit objects", code(Tool::Edit)},
    {"lasso", "套索裁剪", "Lasso crop", code(Tool::Lasso)},
    {"crop-copy", "裁剪副本…", "Crop a copy…", kPickerCropCopy},
}};
// Each section only views its array above; the arrays have static storage, so the spans handed out
// stay valid for the whole run.
constexpr std::array<PickerSection, 4> kSections{{
    {"线条与形状", "Lines and shapes", kLines},
    {"文字与强调", "Text and emphasis", kText},
    {"遮挡与恢复", "Redact and restore", kRedact},
    {"编辑与裁剪", "Edit and crop", kEdit},
}};

// Bytes outside A-Z pass through unchanged, so the bytes of a multi-byte UTF-8 character must
// match exactly.
char fold_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::span<const PickerSection> pin_tool_picker_sections() { return kSections; }

void choose_picker_item(PinToolPickerHost& host, std::uint8_t chosen) {
    // The fill comes first because its failure has to leave the picker open, with the error as
    // status.
    if (core::Result<void> filled = host.complete_local_fill(); !filled) {
        host.set_status(filled.error().message());
        return;
    }
    host.close_picker();
    if (chosen == kPickerCropCopy) {
        host.crop_a_copy();
        return;
    }
    // The picker is already closed here, so a failure shows only as status and the tool stays
    // unselected.
    if (core::Result<void> mode = host.apply_annotation_mode(true); !mode) {
        host.set_status(mode.error().message());
        return;
    }
    host.select_tool(static_cast<Tool>(chosen));
}

std::uint8_t picker_highlighted_tool(bool annotation_mode, std::uint8_t current_tool) {
    return annotation_mode ? current_tool : kNoTool;
}

std::string font_family_name_at(std::span<const std::string> families, std::size_t index) {
    // Index 0 gives the default family even when the list has an entry there; with three families
    // only 1 and 2 read the list.
    if (index == 0 || index >= families.size()) return std::string(text::kDefaultFontFamily);
    return families[index];
}

std::optional<std::size_t> find_font_family_index(std::span<const std::string> families, std::string_view name) {
    for (std::size_t k = 0; k < families.size(); ++k) {
        const std::string& family = families[k];
        // Folding never changes the length, so unequal sizes cannot match, and the inner loop can
        // index both strings by one counter.
        if (family.size() != name.size()) continue;
        bool same = true;
        for (std::size_t c = 0; c < name.size() && same; ++c) same = fold_ascii(family[c]) == fold_ascii(name[c]);
        if (same) return k;
    }
    return std::nullopt;
}

std::span<const std::string> installed_font_family_names() {
    // Built on the first call and kept for the process, so fonts installed later do not appear and
    // the returned span stays valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const text::FontFamily& family : text::font_families()) {
            if (!family.name.starts_with('@')) list.push_back(family.name);
        }
        return list;
    }();
    return names;
}

float measure_ui_text_width(std::string_view value, int pixel_size, int weight) {
    text::FontSpec spec;
    spec.fallback = text::FontFallback::cjk_and_emoji;
    spec.pixel_size = pixel_size;
    spec.weight = weight;
    // An advance of 41.2 gives 42 + 1 = 43.
    return std::ceil(text::Font(spec).advance(value)) + 1;
}

}  // namespace brivanta::pin_window

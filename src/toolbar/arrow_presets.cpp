/*
 * Converts between arrow presets and the head, end and dash fields of an annotation style, draws a
 * style's arrow as an icon, and marks popup rows as checked or disabled. Setting a preset and
 * naming it both read kLooks, while recognising one is left to vector::arrow_preset_of. The row
 * functions take their rows by value and return them changed; choose_arrow_ends edits the caller's
 * style in place.
 */
#include "toolbar/arrow_presets.hpp"

#include <array>

#include "settings/ui_language.hpp"
#include "ui/painter.hpp"

namespace brivanta::toolbar {

namespace {

using annotation::ArrowHead;

struct PresetLook {
    std::string_view id;
    ArrowHead head;
    bool start, end;
};

// Indexed by the numeric value of ArrowPreset, so the rows must keep the enumerators' order. A
// value past the table makes at() throw.
constexpr std::array<PresetLook, kArrowPresetCount> kLooks{{
    {"line", ArrowHead::Open, false, false},
    {"singlearrow", ArrowHead::Open, false, true},
    {"doublearrow", ArrowHead::Open, true, true},
    {"filledsinglearrow", ArrowHead::Triangle, false, true},
    {"filleddoublearrow", ArrowHead::Triangle, true, true},
    {"dartarrow", ArrowHead::Dart, false, true},
}};

// Left free at both ends of the icon's shaft.
constexpr float kIconMargin = 3;
constexpr float kIconStroke = 1.6f;

}  // namespace

// The head is cast by number, so annotation::ArrowHead and vector::ArrowHeadKind must list their
// heads in the same order.
ArrowPreset current_arrow_preset(const annotation::AnnotationStyle& style) {
    return vector::arrow_preset_of({style.width, static_cast<vector::ArrowHeadKind>(style.arrow_head),
                                    style.arrow_start, style.arrow_end});
}

annotation::AnnotationStyle with_arrow_preset(annotation::AnnotationStyle style, ArrowPreset preset) {
    const auto& look = kLooks.at(static_cast<std::size_t>(preset));
    style.arrow_head = look.head;
    style.arrow_start = look.start;
    style.arrow_end = look.end;
    // A dart arrow is not dashed. The other presets leave the flag alone, so going back from the
    // dart does not restore it.
    if (preset == ArrowPreset::DartArrow) style.dashed = false;
    return style;
}

std::string_view arrow_preset_id(ArrowPreset preset) { return kLooks.at(static_cast<std::size_t>(preset)).id; }

// A 40 by 20 icon runs from (3, 10) to (37, 10) with (20, 10) as the third point. The width is a
// fixed 2, so the style's own width does not alter the icon.
vector::VectorPath arrow_preset_geometry(const annotation::AnnotationStyle& style, float width, float height) {
    const float y = height / 2;
    return vector::build_arrow_geometry({kIconMargin, y}, {width - kIconMargin, y}, {width / 2, y},
                                        {2, static_cast<vector::ArrowHeadKind>(style.arrow_head), style.arrow_start,
                                         style.arrow_end});
}

ui::Element arrow_preset_icon(const annotation::AnnotationStyle& style, float width, float height, std::uint32_t colour) {
    auto geometry = arrow_preset_geometry(style, width, height);
    // The geometry is built once and moved into the closure, which may paint after this function
    // has returned.
    return ui::canvas([geometry = std::move(geometry), colour](const ui::Bounds& b, ui::Painter& painter) {
               // The geometry counts from the icon's corner, so each point is shifted by where the
               // element was placed.
               const auto at = [&](core::PointF p) { return ui::Point{b.origin.x + p.x, b.origin.y + p.y}; };
               ui::Path shaft;
               bool any = false;
               for (std::size_t i = 0; i < geometry.segments.size(); ++i) {
                   const auto& s = geometry.segments[i];
                   // Starts a new subpath only where a segment does not begin at the previous
                   // one's end; joined segments stay one continuous stroke.
                   if (i == 0 || !(s.from == geometry.segments[i - 1].to)) shaft.move_to(at(s.from));
                   if (s.kind == vector::SegmentKind::Cubic)
                       shaft.cubic_to(at(s.control1), at(s.control2), at(s.to));
                   else
                       shaft.line_to(at(s.to));
                   any = true;
               }
               if (any) painter.stroke_path(shaft, ui::rgb(colour), kIconStroke);
               for (const auto& polygon : geometry.fills) {
                   // front() needs at least one point.
                   if (polygon.empty()) continue;
                   ui::Path head;
                   head.move_to(at(polygon.front()));
                   for (std::size_t i = 1; i < polygon.size(); ++i) head.line_to(at(polygon[i]));
                   head.close();
                   painter.fill_path(head, ui::rgb(colour));
               }
           })
        .size(width, height);
}

// Row i stands for the head with numeric value i, so the rows must come in the enumerators' order.
// Without arrow ends no row is checked and each gets the reason; otherwise disabled_reason stays
// as it came in.
std::vector<PopupPanelRow> arrow_head_items(std::vector<PopupPanelRow> rows, bool no_ends, annotation::ArrowHead head) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto& row = rows[i];
        if (no_ends)
            row.disabled_reason = std::string(settings::pick_ui_text("先选单箭头或双箭头", "Choose single or double first"));
        row.checked = !no_ends && static_cast<std::size_t>(head) == i;
    }
    return rows;
}

std::vector<PopupPanelRow> region_mode_items(std::vector<PopupPanelRow> rows, bool brush, annotation::Tool tool,
                                             std::uint64_t selection_count) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto& row = rows[i];
        // Row 1 is the brush: with `brush` set it alone is checked, without it the other row of a
        // pair is.
        row.checked = (i == 1) == brush;
        // The current mode is never disabled; the reasons below go to the alternative, and that
        // for the fill tool wins over the one for a selection.
        if (row.checked) continue;
        if (tool == annotation::Tool::LocalFill)
            row.disabled_reason = std::string(settings::pick_ui_text("填充只能涂抹", "Fill is brush-only"));
        else if (selection_count > 0)
            row.disabled_reason = std::string(settings::pick_ui_text("已画的对象不能切换区域", "Drawn objects keep their area"));
    }
    return rows;
}

// Choice 0 clears both ends, 2 sets both, and other values set the end only. The result tells
// whether the head is still a dart afterwards.
bool choose_arrow_ends(std::uint8_t choice, annotation::AnnotationStyle& style) {
    using annotation::ArrowHead;
    // Must come before the dash test and the return, which look at the new head. A dashed dart
    // given choice 2 becomes an open double arrow, keeps its dashes and returns false; given
    // choice 1 it loses them and returns true.
    if (choice == 2 && style.arrow_head == ArrowHead::Dart) style.arrow_head = ArrowHead::Open;
    style.arrow_end = choice != 0;
    style.arrow_start = choice == 2;
    if (choice != 0 && style.arrow_head == ArrowHead::Dart) style.dashed = false;
    return style.arrow_head == ArrowHead::Dart;
}

}  // namespace brivanta::toolbar

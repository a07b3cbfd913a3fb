/*
 * Decides which controls the property bar holds, how wide they are and how they wrap.
 * build_property_entries turns a request and a compaction level into a flat list of tagged
 * entries, taking the tool's own options from tool_property_groups and the selection's actions
 * from append_object_actions. property_item_width then gives a width for an entry's item, and
 * layout_property_rows uses those widths to cut the list into rows whose cells point back into it
 * by index. Nothing is kept between calls, but the interface language enters into some texts and
 * so into their widths.
 */
#include "toolbar/property_items.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "settings/text_rules.hpp"
#include "settings/ui_language.hpp"
#include "ui/text.hpp"

namespace brivanta::toolbar {
namespace {

using K = PropertyItemKind;

// Advances of printable ASCII (32 to 126) in thousandths of the font size.
constexpr std::array<std::uint16_t, 95> kAsciiAdvances{
    296, 313, 436, 639, 587, 890, 870, 257, 334, 334, 455, 742, 241, 433, 241, 428, 587, 587, 587, 587,
    587, 587, 587, 587, 587, 587, 241, 241, 742, 742, 742, 483, 1032, 704, 628, 669, 762, 550, 532, 744,
    774, 294, 396, 635, 514, 977, 813, 815, 612, 815, 653, 578, 574, 747, 677, 1018, 645, 604, 620, 334,
    416, 334, 742, 449, 295, 553, 639, 502, 640, 568, 347, 640, 616, 266, 267, 545, 266, 937, 617, 636,
    639, 640, 382, 463, 373, 617, 525, 790, 507, 530, 492, 334, 269, 334, 742};
constexpr float kLabelFontSize = 12;

// Stands between two groups on one row in place of kItemGap, which separates items within a group.
constexpr float kSeparatorWidth = 17;
constexpr float kItemGap = 4;

PropertyItem item(K kind, bool flag = false) { return {kind, 0, flag, {}}; }
PropertyItem hint_item(PropertyHintKind kind, std::uint64_t m = 0, std::uint64_t n = 0) {
    return {K::Hint, 0, false, {kind, m, n}};
}
// A group that looks the same in full and compact form, so it gives no width back before level 3.
// With kept set it also stays on the bar at level 3 instead of moving into the Style menu.
ToolPropertyGroup same(K kind, bool kept = false) { return {{item(kind)}, {item(kind)}, kept}; }
ToolPropertyGroup pair(K full, K compact) { return {{item(full)}, {item(compact)}, false}; }
ToolPropertyGroup kept_hint(PropertyHintKind kind) { return {{hint_item(kind)}, {hint_item(kind)}, true}; }

// Both ends count, and the test follows the order of the Tool enumerators, so moving or inserting
// one can change which tools are in a range.
bool in_range(Tool tool, Tool first, Tool last) { return tool >= first && tool <= last; }

bool has_colour_item(Tool tool) {
    switch (tool) {
        case Tool::Mosaic: case Tool::Blur: case Tool::MosaicBrush: case Tool::BlurBrush: case Tool::SmartMosaic:
        case Tool::LocalFill: case Tool::Eraser: case Tool::PixelEraser: case Tool::Lasso:
            return false;
        default: return true;
    }
}

// Takes the widest sample rather than the live value, so a button keeps its width while its value
// changes; "100%" gives 32 + 48 = 80.
float sample_width(std::initializer_list<std::string_view> samples) { return measure_label_width(samples) + 48; }
float label_button_width(std::string_view zh, std::string_view en) {
    return measure_label_width({settings::pick_ui_text(zh, en)}) + 22;
}

}  // namespace

// A selection of two or more counts as rotatable whatever the tool. For a single object the tools
// from Arrow to Serial are not, save the five named below: one Arrow gives false, two give true.
// The count also goes in as the radius-capable count, so from two objects on the bar is sized with
// the radius control and its hint, even for a tool without corners.
PropertyBarRequest measuring_request(Tool tool, std::uint64_t count) {
    bool rotatable = count > 1 || !in_range(tool, Tool::Arrow, Tool::Serial);
    if (!rotatable) {
        switch (tool) {
            case Tool::Pen: case Tool::Mosaic: case Tool::Highlighter: case Tool::HighlighterRect: case Tool::Text:
                rotatable = true;
                break;
            default: break;
        }
    }
    const bool radius = tool == Tool::Rectangle || tool == Tool::Mosaic || tool == Tool::HighlighterRect ||
                        tool == Tool::Blur || tool == Tool::Spotlight;
    return {count, count, tool, rotatable, tool == Tool::Text && count == 1, tool == Tool::Arrow && count == 1, radius,
            false};
}

// The order of the groups is their order on the bar and in the Style panel. Optional groups such
// as the radius are pushed at the point where they should appear.
std::vector<ToolPropertyGroup> tool_property_groups(const PropertyBarRequest& r) {
    const auto radius = [&] { return same(K::CornerRadius); };
    switch (r.tool) {
        case Tool::Rectangle: case Tool::Ellipse: case Tool::Triangle: case Tool::Diamond: case Tool::Star: {
            std::vector groups{pair(K::FillMode, K::FillModeMenu), pair(K::LineStyle, K::LineStyleMenu)};
            if (r.radius_capable) groups.push_back(radius());
            return groups;
        }
        case Tool::Arrow: {
            std::vector groups{pair(K::ArrowStyle, K::ArrowStyleMenu), pair(K::LineStyle, K::LineStyleMenu)};
            if (r.single_arrow) groups.push_back(same(K::StraightenArrow));
            return groups;
        }
        case Tool::Pen: return {pair(K::LineStyle, K::LineStyleMenu), same(K::KeepCorners)};
        case Tool::Highlighter:
            return {pair(K::HighlighterBlend, K::HighlighterBlendMenu), pair(K::HighlighterShape, K::HighlighterShapeMenu)};
        case Tool::HighlighterRect: {
            std::vector groups{pair(K::HighlighterBlend, K::HighlighterBlendMenu)};
            if (r.radius_capable) groups.push_back(radius());
            return groups;
        }
        case Tool::Polyline:
            return {pair(K::LineStyle, K::LineStyleMenu), same(K::SmoothPolyline), same(K::ClosedFill),
                    same(K::DeletePoint)};
        // The compact form of the style group is two items, a bold toggle and a menu. TextAlign
        // has an empty compact form, so it leaves the bar from level 1 on, while
        // tool_property_items still lists it.
        case Tool::Text:
            return {same(K::FontFamily),
                    {{item(K::TextStyleToggles)}, {item(K::BoldToggle), item(K::TextStyleMenu)}, false},
                    {{item(K::TextAlign)}, {}, false},
                    same(K::TextOutline),
                    same(K::TextBackground)};
        case Tool::Watermark: return {same(K::WatermarkAngle)};
        case Tool::Serial: return {same(K::FontFamily), same(K::BoldButton)};
        case Tool::Mosaic: case Tool::Blur: case Tool::MosaicBrush: case Tool::BlurBrush: case Tool::LocalFill: {
            std::vector groups{same(K::EffectKind), same(K::RegionMode)};
            if (r.radius_capable && (r.tool == Tool::Mosaic || r.tool == Tool::Blur)) groups.push_back(radius());
            groups.push_back(same(K::SmartRedact));
            return groups;
        }
        case Tool::Spotlight:
            if (r.radius_capable) return {radius()};
            return {};
        case Tool::Eraser: return {kept_hint(PropertyHintKind::ObjectEraser)};
        case Tool::PixelEraser: return {kept_hint(PropertyHintKind::PixelEraser)};
        case Tool::Lasso:
            return {kept_hint(PropertyHintKind::Lasso), same(K::ApplyLasso, true), same(K::ClearLasso, true),
                    kept_hint(PropertyHintKind::CancelLasso)};
        case Tool::SmartMosaic:
            return {same(K::SmartEffect), same(K::SmartDone, true), kept_hint(PropertyHintKind::SmartRegions)};
        case Tool::Crop: case Tool::Edit: break;
    }
    return {};
}

// Takes the full form whatever the compaction level, since it feeds the Style panel, whose rows
// and height both come from this list.
std::vector<PropertyItem> tool_property_items(const PropertyBarRequest& request) {
    std::vector<PropertyItem> items;
    for (const auto& group : tool_property_groups(request)) items.insert(items.end(), group.full.begin(), group.full.end());
    return items;
}

void append_object_actions(const PropertyBarRequest& r, std::vector<PropertyEntry>& entries) {
    if (r.selection_count == 0 || r.object_actions_suppressed || r.tool == Tool::Watermark) return;
    const auto add = [&](K kind) { entries.push_back({PropertyGroupTag::ObjectActions, item(kind)}); };
    if (r.single_text) add(K::EditText);
    if (r.rotatable) add(K::RotationAngle);
    add(K::ArrangeMenu);
    add(K::DeleteObject);
}

std::vector<PropertyEntry> build_property_entries(const PropertyBarRequest& r, std::uint8_t level) {
    std::vector<PropertyEntry> entries;
    const auto add = [&](PropertyGroupTag tag, PropertyItem it) { entries.push_back({tag, it}); };
    // With several objects selected neither the level nor the tool's own options matter: the bar
    // shows the count, the radius control if some object supports it, a hint and the object
    // actions. Two capable objects out of five give the hint 2/5.
    if (r.selection_count >= 2) {
        add(PropertyGroupTag::Leading, {K::SelectionCount, r.selection_count, false, {}});
        if (r.radius_capable_count > 0) {
            add(PropertyGroupTag::ToolOptions, item(K::CornerRadius));
            add(PropertyGroupTag::ToolOptions,
                hint_item(PropertyHintKind::RadiusApplies, r.radius_capable_count, r.selection_count));
        } else {
            add(PropertyGroupTag::ToolOptions, hint_item(PropertyHintKind::NoRadius, 0, r.selection_count));
        }
        append_object_actions(r, entries);
        return entries;
    }
    const auto tool = r.tool;
    const bool drawing = in_range(tool, Tool::Rectangle, Tool::SmartMosaic);
    if (drawing) {
        constexpr auto kSizes = PropertyGroupTag::ColorAndSizes;
        if (tool == Tool::Watermark) add(PropertyGroupTag::Leading, item(K::WatermarkText, level < 2));
        const bool colour = has_colour_item(tool);
        // Below level 2 the colour is a palette, from level 2 a menu. The opacity flag is clear at
        // level 2, where Opacity is still a separate item beside the narrow menu, and set at level
        // 3, where that item is gone. Spotlight gets neither the flag nor the item.
        if (colour)
            add(kSizes, item(level < 2 ? K::ColorPalette : K::ColorMenu, level != 2 && tool != Tool::Spotlight));
        switch (tool) {
            case Tool::Text: case Tool::Watermark: case Tool::Serial: add(kSizes, item(K::FontSize)); break;
            case Tool::Spotlight:
                add(kSizes, item(K::BorderWidth));
                add(kSizes, item(K::Dim));
                break;
            case Tool::Rectangle: case Tool::Ellipse: case Tool::Triangle: case Tool::Diamond: case Tool::Star:
            case Tool::Arrow: case Tool::Pen: case Tool::Highlighter: case Tool::Polyline:
                add(kSizes, item(K::StrokeWidth));
                break;
            default: break;
        }
        if (level < 3 && colour && tool != Tool::Spotlight) add(kSizes, item(K::Opacity));
        if (tool == Tool::Mosaic || tool == Tool::Blur || tool == Tool::MosaicBrush || tool == Tool::BlurBrush ||
            tool == Tool::SmartMosaic)
            add(kSizes, item(K::BlockSize));
        if (tool == Tool::MosaicBrush || tool == Tool::BlurBrush || tool == Tool::LocalFill || tool == Tool::Eraser ||
            tool == Tool::PixelEraser)
            add(kSizes, item(K::BrushSize));
    }
    const auto groups = tool_property_groups(r);
    const auto add_items = [&](const std::vector<PropertyItem>& items) {
        for (const auto& it : items) add(PropertyGroupTag::ToolOptions, it);
    };
    const bool any_unkept = std::any_of(groups.begin(), groups.end(), [](const auto& g) { return !g.kept_at_level3; });
    // One StyleMenu entry stands for the groups that are not kept and comes before the kept ones.
    // If no group can be folded, as with Lasso, or the tool has no groups, the menu is left out
    // even at level 3.
    if (level >= 3 && any_unkept) {
        add(PropertyGroupTag::ToolOptions, item(K::StyleMenu));
        for (const auto& group : groups)
            if (group.kept_at_level3) add_items(group.full);
    } else {
        // Levels 1 and 2 use the same compact options; they differ in the watermark field and the
        // colour control above.
        for (const auto& group : groups) add_items(level == 0 ? group.full : group.compact);
    }
    if (r.selection_count == 1) append_object_actions(r, entries);
    return entries;
}

float measure_text_width(std::string_view text) {
    ui::TextStyle style;
    style.size = 12;
    style.no_wrap = true;
    return std::ceil(ui::measure_text(text, style, std::nullopt).width) + 1;
}

float estimate_text_width(std::string_view text, float font_size) {
    float width = 0;
    // Steps at least one byte, so the loop ends even if the decoder reports a length of zero.
    for (std::size_t at = 0, length = 0; at < text.size(); at += std::max<std::size_t>(length, 1)) {
        const char32_t cp = settings::decode_utf8_at(text, at, length);
        // Example at 12 px: a digit is 587 and the percent sign 890, so "100%" sums to 2651
        // thousandths, 31.8 px, which measure_label_width rounds up to 32.
        if (cp >= 32 && cp <= 126)
            width += static_cast<float>(kAsciiAdvances[cp - 32]) / 1000.0f * font_size;
        else if (cp == U'°')
            width += 0.408f * font_size;
        else if (cp == U'·')
            width += 0.241f * font_size;
        else if (cp > 0x2E7F)
            width += font_size;
        else
            width += 0.6f * font_size;
    }
    return width;
}

float measure_label_width(std::initializer_list<std::string_view> labels) {
    float widest = 0;
    for (const auto label : labels) widest = std::max(widest, estimate_text_width(label, kLabelFontSize));
    return std::ceil(widest);
}

float opacity_sample_width() { return measure_label_width({"100%"}); }
std::string_view radius_mixed_label() { return settings::pick_ui_text("混合", "Mixed"); }
std::string_view radius_all_corners_label() { return settings::pick_ui_text("四角", "4 sides"); }

std::string property_hint_text(const PropertyHint& hint) {
    const auto pick = [](std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); };
    const auto m = std::to_string(hint.applicable);
    const auto n = std::to_string(hint.selected);
    switch (hint.kind) {
        case PropertyHintKind::SmartRegions:
            return pick("点击切换区域 · 拖动多选 · Ctrl+A 全选", "Click to toggle · drag to add · Ctrl+A all");
        case PropertyHintKind::PixelEraser: return pick("恢复原图，保留标注", "Restores image, keeps marks");
        case PropertyHintKind::ObjectEraser: return pick("点中即删除整个对象", "Deletes the whole object hit");
        case PropertyHintKind::Lasso: return pick("手绘闭合轮廓", "Draw closed outline");
        case PropertyHintKind::CancelLasso: return pick("Esc / 右键取消", "Esc / right-click: cancel");
        case PropertyHintKind::RadiusApplies: return pick("圆角适用 ", "Radius applies to ") + m + "/" + n;
        case PropertyHintKind::NoRadius:
            return settings::ui_language_is_english() ? "None of the " + n + " objects support radius"
                                                      : "所选 " + n + " 个对象均不支持圆角";
    }
    return {};
}

// The selection count and the hints are measured from their real text, while value buttons use
// samples and many others fixed pixels. An item drawn wider than its number here would make a row
// overrun the width the layout gave it.
float property_item_width(const PropertyItem& it) {
    switch (it.kind) {
        case K::SelectionCount: {
            const auto n = std::to_string(it.count);
            return estimate_text_width(settings::ui_language_is_english() ? n + " objects" : n + " 个对象", kLabelFontSize) + 18;
        }
        case K::WatermarkText: return it.flag ? 198 : 150;
        case K::ColorPalette: return 234;
        case K::ColorMenu: return it.flag ? opacity_sample_width() + 50 : 45;
        case K::StrokeWidth: case K::BorderWidth: case K::FontSize: return sample_width({"99", "9.5"});
        case K::Opacity: case K::Dim: return sample_width({"100%"});
        case K::BlockSize: return sample_width({"99"});
        case K::BrushSize: return sample_width({"200"});
        case K::FillMode: case K::LineStyle: case K::HighlighterBlend: case K::HighlighterShape: case K::RegionMode:
        case K::SmartEffect:
            return 58;
        case K::FillModeMenu: case K::LineStyleMenu: case K::HighlighterBlendMenu: case K::HighlighterShapeMenu:
        case K::TextStyleMenu: case K::StyleMenu: case K::ArrangeMenu:
            return 43;
        case K::ArrowStyle: return 176;
        case K::ArrowStyleMenu: return 57;
        case K::StraightenArrow: case K::SmoothPolyline: case K::ClosedFill: case K::DeletePoint: case K::KeepCorners:
        case K::SmartRedact: case K::BoldButton: case K::EditText: case K::DeleteObject:
            return 28;
        // The button may show a word instead of a number, so both words are among the samples. In
        // English "4 sides" is widest at 40, giving 88; in Chinese the two-character words take
        // 24, giving 72.
        case K::CornerRadius:
            return measure_label_width({"99", "9.5", radius_all_corners_label(), radius_mixed_label()}) + 48;
        case K::FontFamily: return 123;
        case K::TextStyleToggles: return 114;
        case K::BoldToggle: return 30;
        case K::TextAlign: case K::EffectKind: return 86;
        case K::TextOutline: case K::TextBackground: return 42;
        case K::WatermarkAngle: case K::RotationAngle: return sample_width({"-180°"});
        case K::SmartDone: return label_button_width("完成选择", "Done");
        case K::ApplyLasso: return label_button_width("应用 · Enter", "Apply · Enter");
        case K::ClearLasso: return label_button_width("清除套索", "Clear lasso");
        case K::Hint: return estimate_text_width(property_hint_text(it.hint), kLabelFontSize) + 12;
    }
    return 0;
}

// rows.back() is the row being filled and w the width used in it so far, a total that must be kept
// in step with the cells pushed.
std::vector<PropertyRow> layout_property_rows(const std::vector<PropertyEntry>& entries, float x) {
    std::vector<PropertyRow> rows(1);
    float w = 0;
    for (std::size_t begin = 0; begin < entries.size();) {
        // A group is a run of neighbouring entries with the same tag; the same tag further on
        // starts another group.
        auto end = begin + 1;
        while (end < entries.size() && entries[end].tag == entries[begin].tag) ++end;
        float f = kItemGap * static_cast<float>(end - begin - 1);
        for (auto i = begin; i < end; ++i) f += property_item_width(entries[i].item);
        bool placed = false;
        if (!rows.back().empty()) {
            // The separator counts towards the fit: with 100 used and a group of 80, a width of
            // 197 still holds both, 196 does not.
            if (w + kSeparatorWidth + f <= x) {
                rows.back().push_back({true, 0});
                for (auto i = begin; i < end; ++i) rows.back().push_back({false, i});
                w += kSeparatorWidth + f;
                placed = true;
            } else {
                // The group moves to a fresh row and goes through the item loop below, which keeps
                // it together if the row can hold it and splits it otherwise.
                rows.emplace_back();
                w = 0;
            }
        } else if (w + f <= x) {
            for (auto i = begin; i < end; ++i) rows.back().push_back({false, i});
            w += f;
            placed = true;
        }
        if (!placed) {
            for (auto i = begin; i < end; ++i) {
                const float width = property_item_width(entries[i].item);
                if (!rows.back().empty()) {
                    w += kItemGap + width;
                    // The item that overflows opens the next row and starts it without a gap. An
                    // item wider than x is still placed, alone on its row, because an empty row
                    // takes an item unchecked.
                    if (w > x) {
                        rows.emplace_back();
                        w = width;
                    }
                } else {
                    w += width;
                }
                rows.back().push_back({false, i});
            }
        }
        begin = end;
    }
    // Removes the initial row when there were no entries, so an empty bar gives no rows at all.
    std::erase_if(rows, [](const PropertyRow& row) { return row.empty(); });
    return rows;
}

}  // namespace brivanta::toolbar

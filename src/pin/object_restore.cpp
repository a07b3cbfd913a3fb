#include "pin/object_restore.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "annotation/text/format.hpp"
#include "pin/style_names.hpp"

namespace brivanta::pin {

namespace {

using core::Error;

Error refused(const char* message) {
    return Error::untranslated(core::ErrorKind::bad_input, message);
}

// With the outermost group, an object sits in at most 16 nested groups: the model's nesting limit.
constexpr std::size_t kMaxInnerGroups = 15;
constexpr std::size_t kMaxObjectPoints = 65'536;
constexpr std::size_t kMaxFontNameBytes = 256;

bool finite_not_negative(float value) { return std::isfinite(value) && value >= 0.0F; }
bool finite_fraction(float value) { return finite_not_negative(value) && value <= 1.0F; }

using WireRegions = std::optional<std::vector<std::array<float, 4>>>;

annotation::RegionRect live_region(const std::array<float, 4>& region) {
    return {region[0], region[1], region[2], region[3]};
}

// Absent regions pass; present ones hold 1 to 4,096 regions of finite corners and positive size.
bool regions_are_restorable(const WireRegions& regions) {
    if (!regions) return true;
    if (regions->empty() || regions->size() > annotation::kMaxEffectRegions) return false;
    return std::ranges::all_of(
        *regions, [](const auto& r) { return annotation::region_is_sane(live_region(r)); });
}

annotation::SharedRegions live_regions(const WireRegions& regions) {
    if (!regions) return nullptr;
    std::vector<annotation::RegionRect> live;
    live.reserve(regions->size());
    for (const auto& region : *regions)
        live.push_back(live_region(region));
    return std::make_shared<const std::vector<annotation::RegionRect>>(std::move(live));
}

bool coordinates_are_restorable(const WireObject& object) {
    return std::isfinite(object.rotation) && !object.points.empty() &&
           object.points.size() <= kMaxObjectPoints &&
           std::ranges::all_of(object.points, [](const auto& p) {
               return std::isfinite(p[0]) && std::isfinite(p[1]);
           });
}

// Every float finite, no length negative, a font size above 0, both opacities within 0..1 and a
// font name of 1 to 256 bytes; colours and the block size take any value.
bool style_values_are_restorable(const WireStyle& s) {
    const auto corners_valid = [](const auto& radii) {
        return !radii || std::ranges::all_of(*radii, finite_not_negative);
    };
    return finite_not_negative(s.width) && finite_fraction(s.opacity) &&
           finite_not_negative(s.radius) && finite_not_negative(s.effect_radius) &&
           corners_valid(s.rectangle_radii) && std::isfinite(s.font_size) && s.font_size > 0.0F &&
           !s.font_name.empty() && s.font_name.size() <= kMaxFontNameBytes &&
           finite_not_negative(s.outline_width) && finite_fraction(s.background_opacity) &&
           finite_not_negative(s.background_radius);
}

core::Result<annotation::AnnotationStyle> style_from_wire(const WireStyle& wire,
                                                          const FontNameResolver& resolve_font) {
    const auto alignment =
        style_value_named<annotation::TextAlignment>(kAlignmentNames, wire.alignment);
    const auto arrow_head =
        style_value_named<annotation::ArrowHead>(kArrowHeadNames, wire.arrow_head);
    const auto blend = style_value_named<annotation::HighlighterBlend>(kHighlighterBlendNames,
                                                                       wire.highlighter_blend);
    const auto shape = style_value_named<annotation::HighlighterShape>(kHighlighterShapeNames,
                                                                       wire.highlighter_shape);
    if (!style_values_are_restorable(wire) || !alignment || !arrow_head || !blend || !shape) {
        return refused("截图贴图标注样式无效");
    }
    annotation::AnnotationStyle style;
    style.color = wire.color;
    style.width = wire.width;
    style.block_size = wire.block_size;
    style.opacity = wire.opacity;
    style.filled = wire.filled;
    style.radius = wire.radius;
    style.rectangle_radii = wire.rectangle_radii;
    style.effect_radius = wire.effect_radius;
    style.font_size = wire.font_size;
    style.bold = wire.bold;
    style.text.font = resolve_font(wire.font_name);
    style.text.italic = wire.italic;
    style.text.underline = wire.underline;
    style.text.strike = wire.strike;
    style.text.alignment = *alignment;
    style.text.outline = wire.outline;
    style.text.outline_color = wire.outline_color;
    style.text.outline_width = wire.outline_width;
    style.text.background = wire.background;
    style.text.background_color = wire.background_color;
    style.text.background_opacity = wire.background_opacity;
    style.text.background_radius = wire.background_radius;
    style.arrow_head = *arrow_head;
    style.arrow_start = wire.arrow_start;
    style.arrow_end = wire.arrow_end;
    style.dashed = wire.dashed;
    style.pencil_smooth = wire.pencil_smooth;
    style.polyline_smooth = wire.polyline_smooth;
    style.highlighter_blend = *blend;
    style.highlighter_shape = *shape;
    return style;
}

// What the object rules convert on their way, and building takes over.
struct CheckedParts {
    annotation::Tool tool = annotation::Tool::Rectangle;
    annotation::AnnotationStyle style;
    std::shared_ptr<const annotation::RichText> rich;
};

// The object rules in their order, keeping what they convert on the way.
core::Result<CheckedParts> check_object_rules(const WireObject& object,
                                              const FontNameResolver& resolve_font) {
    CheckedParts parts;
    BRIVANTA_TRY(parts.style, style_from_wire(object.style, resolve_font));
    if (object.rich) {
        if (object.tool != "text") return refused("只有文字标注可以带局部样式");
        BRIVANTA_TRY(annotation::RichText rich,
                     rich_text_from_wire(*object.rich, object.text, resolve_font));
        parts.rich = std::make_shared<const annotation::RichText>(std::move(rich));
    }
    BRIVANTA_TRY_VOID(check_wire_group_path(object.group, object.nested_groups));
    BRIVANTA_TRY(parts.tool, tool_from_wire_name(object.tool));
    if (!coordinates_are_restorable(object)) return refused("截图贴图标注坐标无效");
    if (!regions_are_restorable(object.fill_regions) ||
        !regions_are_restorable(object.effect_regions)) {
        return refused("截图贴图复合效果区域无效");
    }
    const bool fill_fits = !object.fill_regions || parts.tool == annotation::Tool::LocalFill;
    const bool effect_fits =
        !object.effect_regions || annotation::is_composite_effect_tool(parts.tool);
    const bool managed_fits = !object.effect_managed || object.effect_regions;
    if (!fill_fits || !effect_fits || !managed_fits) return refused("截图贴图效果区域与工具不匹配");
    return parts;
}

} // namespace

core::Result<annotation::Tool> tool_from_wire_name(std::string_view name) {
    const auto tool = annotation::tool_from_stored_id(name);
    if (!tool || !annotation::is_object_tool(*tool)) return refused("截图贴图包含不支持的文档工具");
    return *tool;
}

annotation::FontFamily installed_font_family(std::string_view name) {
    return {annotation::find_font_family_index(name).value_or(0)};
}

core::Result<void> check_wire_group_path(std::optional<std::uint64_t> group,
                                         const std::vector<std::uint64_t>& nested_groups) {
    const bool rooted = nested_groups.empty() || (group && *group != 0);
    if (nested_groups.size() > kMaxInnerGroups || !rooted ||
        std::ranges::find(nested_groups, 0U) != nested_groups.end()) {
        return refused("贴图嵌套组路径缺根、过深或包含零组号");
    }
    for (auto it = nested_groups.begin(); it != nested_groups.end(); ++it) {
        if (*it == group || std::find(nested_groups.begin(), it, *it) != it)
            return refused("贴图嵌套组路径包含重复祖先");
    }
    return core::ok();
}

core::Result<annotation::AnnotationObject>
annotation_from_wire_object(const WireObject& wire, const FontNameResolver& resolve_font) {
    BRIVANTA_TRY(CheckedParts parts, check_object_rules(wire, resolve_font));
    annotation::AnnotationObject object;
    object.tool = parts.tool;
    object.points.reserve(wire.points.size());
    for (const auto& [x, y] : wire.points)
        object.points.push_back({x, y});
    object.style = std::move(parts.style);
    object.text = wire.text;
    object.rotation = wire.rotation;
    object.fill_geometry.regions = live_regions(wire.fill_regions);
    if (wire.effect_regions)
        object.effect_regions =
            annotation::EffectRegions{live_regions(wire.effect_regions), wire.effect_managed};
    object.rich = std::move(parts.rich);
    if (!annotation::annotation_is_valid(object)) return refused("截图贴图标注不能恢复为有效对象");
    return object;
}

core::Result<void> check_wire_object(const WireObject& object) {
    BRIVANTA_TRY_VOID(annotation_from_wire_object(
        object, [](std::string_view) { return annotation::FontFamily{0}; }));
    return core::ok();
}

core::Result<annotation::DocumentEntry>
document_entry_from_wire_object(const WireObject& wire, annotation::ObjectId id,
                                const FontNameResolver& resolve_font) {
    BRIVANTA_TRY(annotation::AnnotationObject object,
                 annotation_from_wire_object(wire, resolve_font));
    return annotation::DocumentEntry{wire.group, std::move(object), wire.nested_groups, id};
}

} // namespace brivanta::pin

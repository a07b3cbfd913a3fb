/*
 * Turns stored annotation objects back into live model objects and refuses bad ones with a
 * bad_input error. document_entry_from_wire_object wraps annotation_from_wire_object, which first
 * runs check_object_rules; that pass hands back the converted tool, style and rich text in
 * CheckedParts, so these three are not converted again. Only then are points, text and regions
 * copied, and annotation_is_valid has the last word. check_wire_object takes the same path and
 * drops the result, so checking and restoring share one set of rules.
 */
#include "pin/object_restore.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "annotation/text/format.hpp"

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

using WireRegions = std::optional<std::vector<std::array<float, 4>>>;

// The mapping is by position, so the stored order of the four floats must match the member order
// of RegionRect.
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

// Keeps an absent list as null rather than as an empty vector. Nothing is checked here, so
// regions_are_restorable must have passed first.
annotation::SharedRegions live_regions(const WireRegions& regions) {
    if (!regions) return nullptr;
    std::vector<annotation::RegionRect> live;
    live.reserve(regions->size());
    for (const auto& region : *regions)
        live.push_back(live_region(region));
    return std::make_shared<const std::vector<annotation::RegionRect>>(std::move(live));
}

bool coordinates_are_restorable(const WireObject& object) {
    // The size tests come before the scan, so an oversized list is refused without walking its
    // points.
    return std::isfinite(object.rotation) && !object.points.empty() &&
           object.points.size() <= kMaxObjectPoints &&
           std::ranges::all_of(object.points, [](const auto& p) {
               return std::isfinite(p[0]) && std::isfinite(p[1]);
           });
}

// A raster object's font name is 1 to 256 bytes of any kind.
bool font_name_restorable(std::string_view name) { return !name.empty() && name.size() <= kMaxFontNameBytes; }

core::Result<annotation::AnnotationStyle> style_from_wire(const WireStyle& wire,
                                                          const FontNameResolver& resolve_font) {
    const auto pin_range = [](const auto& field) { return field.pin_range; };
    // The check and the conversion take the same key table, so a name accepted here is looked up
    // in the same table below.
    if (!pin_style_keeps_rules(wire, kWireStyleKeys, pin_range, font_name_restorable)) {
        return refused("截图贴图标注样式无效");
    }
    return restore_pin_style(wire, kWireStyleKeys, resolve_font);
}

// What the object rules convert on their way, and building takes over.
struct CheckedParts {
    // Placeholder until check_object_rules assigns the tool; the parts are returned only after
    // that.
    annotation::Tool tool = annotation::Tool::Rectangle;
    annotation::AnnotationStyle style;
    // Null when the stored object has no rich text.
    std::shared_ptr<const annotation::RichText> rich;
};

// The object rules in their order, keeping what they convert on the way.
core::Result<CheckedParts> check_object_rules(const WireObject& object,
                                              const FontNameResolver& resolve_font) {
    CheckedParts parts;
    BRIVANTA_TRY(parts.style, style_from_wire(object.style, resolve_font));
    if (object.rich) {
        // Compares the raw name because parts.tool is not set yet. An unknown tool name with rich
        // text is therefore refused with this message, not as an unsupported tool.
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
    // Each test is an implication, so an absent list fits every tool. A rectangle with neither
    // list but with effect_managed set passes the first two and fails managed_fits.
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
    // A failed lookup becomes index 0, so the caller cannot tell a missing font from the first one
    // in the list.
    return {annotation::find_font_family_index(name).value_or(0)};
}

core::Result<void> check_wire_group_path(std::optional<std::uint64_t> group,
                                         const std::vector<std::uint64_t>& nested_groups) {
    // Group 3 with the path 5, 7 is rooted; the same path with no group or with group 0 is not. An
    // empty path needs no root.
    const bool rooted = nested_groups.empty() || (group && *group != 0);
    if (nested_groups.size() > kMaxInnerGroups || !rooted ||
        std::ranges::find(nested_groups, 0U) != nested_groups.end()) {
        return refused("贴图嵌套组路径缺根、过深或包含零组号");
    }
    // Each inner id is compared with the outermost group and with the ids before it. For group 3
    // and the path 5, 7, 5, the search for the last 5 stops at the first one instead of reaching
    // its own position, so the path is refused. At most 15 ids remain by now, which keeps the
    // nested scan short.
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
    // The managed flag lives beside the effect regions, so it is carried over only when they are
    // present.
    if (wire.effect_regions)
        object.effect_regions =
            annotation::EffectRegions{live_regions(wire.effect_regions), wire.effect_managed};
    object.rich = std::move(parts.rich);
    // The earlier rules look at the stored parts one by one; this one judges the assembled object.
    if (!annotation::annotation_is_valid(object)) return refused("截图贴图标注不能恢复为有效对象");
    return object;
}

core::Result<void> check_wire_object(const WireObject& object) {
    // The stub resolver answers family 0 for every name, so no font is looked up by name.
    BRIVANTA_TRY_VOID(annotation_from_wire_object(
        object, [](std::string_view) { return annotation::FontFamily{0}; }));
    return core::ok();
}

core::Result<annotation::DocumentEntry>
document_entry_from_wire_object(const WireObject& wire, annotation::ObjectId id,
                                const FontNameResolver& resolve_font) {
    BRIVANTA_TRY(annotation::AnnotationObject object,
                 annotation_from_wire_object(wire, resolve_font));
    // The group path was already checked while the object was restored. The id is taken as given,
    // so keeping ids distinct is up to the caller.
    return annotation::DocumentEntry{wire.group, std::move(object), wire.nested_groups, id};
}

} // namespace brivanta::pin

/*
 * Maps a popup kind to the id of the element it hangs from, and keeps the painted centre of each
 * such element. Painting feeds the map: an element wrapped by `anchored` records its centre
 * whenever its hook runs, and placement later looks the id up. A lookup is therefore empty until
 * the element has been painted once.
 */
#include "toolbar/popup_kind.hpp"

#include <array>
#include <string>

namespace brivanta::toolbar {
namespace {

// Indexed by the numeric value of the kind, so the order must follow the enum. An empty entry
// means the table offers no anchor for that kind.
constexpr std::array<std::string_view, kPopupKindCount> kAnchors{
    "",
    "more",
    "more",
    "width-menu",
    "font-menu",
    "opacity-menu",
    "radius-menu",
    "arrow-menu",
    "block-menu",
    "font-family-menu",
    "text-format-menu",
    "finish-menu",
    "selection-size-menu",
    "more",
    "text-outline-width",
    "text-background-alpha",
    "text-background-radius",
    "",
    "angle-menu",
    "arrange-menu",
    "color-menu",
    "",
    "tool-style-menu",
    "text-outline-menu",
    "text-background-menu",
};
constexpr std::array<std::string_view, 5> kCustomColorAnchors{"custom-color", "outline-custom", "background-custom",
                                                              "finish-border-custom", "finish-shadow-custom"};
constexpr std::array<std::string_view, 4> kChoiceAnchors{"line-style-menu", "fill-menu", "blend-menu", "stroke-menu"};

}  // namespace

std::optional<std::string_view> popup_anchor_id(PopupKind kind, std::uint8_t sub_index) {
    // These two kinds pick their anchor by sub-index, so they must be handled before the table
    // lookup, which ignores it.
    if (kind == PopupKind::CustomColor)
        return sub_index < kCustomColorAnchors.size() ? std::optional(kCustomColorAnchors[sub_index]) : std::nullopt;
    if (kind == PopupKind::Choice)
        return sub_index < kChoiceAnchors.size() ? std::optional(kChoiceAnchors[sub_index]) : std::nullopt;
    const auto index = static_cast<std::size_t>(kind);
    if (index >= kAnchors.size() || kAnchors[index].empty()) return std::nullopt;
    return kAnchors[index];
}

bool is_property_popup(PopupKind kind) {
    const auto value = static_cast<std::uint8_t>(kind);
    // Compares numeric values, so renumbering the kinds changes the answer: 0 to 2 are left out,
    // as are the three kinds named here.
    return value >= 3 && value < kPopupKindCount && kind != PopupKind::Finish && kind != PopupKind::SelectionSize &&
           kind != PopupKind::Help;
}

bool popup_matches(const OpenPopup& open, PopupKind kind, std::uint8_t sub_index) {
    if (open.kind != kind) return false;
    return (kind != PopupKind::CustomColor && kind != PopupKind::Choice) || open.sub_index == sub_index;
}

void ElementCentreRegistry::record(std::string_view id, const ui::Bounds& bounds) {
    // A repaint overwrites the earlier centre. An element that is no longer painted keeps its last
    // one until `reset`.
    centres_[id] = {bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2};
}

std::optional<core::PointF> ElementCentreRegistry::find(std::string_view id) const {
    const auto at = centres_.find(id);
    if (at == centres_.end()) return std::nullopt;
    return at->second;
}

void record_element_centre(ElementCentreRegistry& registry, std::string_view id, const ui::Bounds& bounds) {
    registry.record(id, bounds);
}

ui::Element anchored(ui::Element element, std::string_view id, const SharedCentreRegistry& registry) {
    element.id = std::string(id);
    // The hook shares ownership of the registry but holds only a view of the id, whose characters
    // must outlive the element. Without a registry the element still gets its id.
    if (registry)
        element.paint_hooks.push_back(
            [registry, id](const ui::Bounds& bounds, ui::Window&) { record_element_centre(*registry, id, bounds); });
    return element;
}

}  // namespace brivanta::toolbar

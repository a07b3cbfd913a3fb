#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "annotation/editor/style_step.hpp"
#include "core/geometry.hpp"
#include "ui/box_model.hpp"
#include "ui/element.hpp"

// The capture view's one open popup and the anchors popups, flyouts and self-test probes find
// their place by: the centre of each anchor element as it was last painted.
namespace brivanta::toolbar {

// The editor owns the popup numbering (its style steps name the popup they belong to).
using PopupKind = annotation::PropertyMenu;

inline constexpr std::uint8_t kPopupKindCount = 25;

// The open popup: its kind and the sub-index (the colour slot of CustomColor, the list of Choice).
struct OpenPopup {
    PopupKind kind = PopupKind::None;
    std::uint8_t sub_index = 0;
    friend bool operator==(const OpenPopup&, const OpenPopup&) = default;
};

// The anchor element id of a kind (None has none); a sub-index beyond its list gives none.
std::optional<std::string_view> popup_anchor_id(PopupKind kind, std::uint8_t sub_index = 0);
// Kinds rendered by the property popups rather than the toolbar layer.
bool is_property_popup(PopupKind kind);
// Whether the open popup is this one; CustomColor and Choice compare the sub-index too.
bool popup_matches(const OpenPopup& open, PopupKind kind, std::uint8_t sub_index);

// Element id → centre of its last painted bounds, window pixels. Shared by the host, the toolbar
// layer and the painting hooks of one UI thread.
class ElementCentreRegistry {
public:
    // Ids are static strings: the key borrows the id.
    void record(std::string_view id, const ui::Bounds& bounds);
    std::optional<core::PointF> find(std::string_view id) const;
    // Empties the map in place, keeping its table.
    void reset() { centres_.clear(); }
    const std::unordered_map<std::string_view, core::PointF>& centres() const { return centres_; }

private:
    std::unordered_map<std::string_view, core::PointF> centres_;
};

using SharedCentreRegistry = std::shared_ptr<ElementCentreRegistry>;

void record_element_centre(ElementCentreRegistry& registry, std::string_view id, const ui::Bounds& bounds);
// Gives an element its id and the painting hook that records its centre under it.
ui::Element anchored(ui::Element element, std::string_view id, const SharedCentreRegistry& registry);

}  // namespace brivanta::toolbar

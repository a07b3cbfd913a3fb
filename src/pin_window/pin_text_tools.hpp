#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "pin_window/pin_action.hpp"
#include "ocr/text_layer.hpp"
#include "pin_window/pin_view_utility.hpp"
#include "ui/element.hpp"

// The floating bar over selected recognised text: copy, the four mark buttons and the colour
// swatches for the next mark, placed beside the selection inside what the user can see of the pin.
namespace brivanta::pin_window {

struct SelectionBarPlacement {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    // The two-row shape (180 × 64) rather than the single row (286 × 38).
    bool compact = false;
    friend bool operator==(const SelectionBarPlacement&, const SelectionBarPlacement&) = default;
};

// Where the bar goes for a selection covering `selection` (quadrilaterals in view coordinates):
// the single row, else the compact shape; above the selection, else below it, else along the
// bottom or top edge of the visible area; centred on the selection where the visible area allows
// and never over `avoid`. None when the selection lies outside the visible area or no shape fits.
std::optional<SelectionBarPlacement> place_selection_action_bar(std::span<const ocr::TextLayerQuad> selection,
                                                                const ViewRect& visible,
                                                                const std::optional<ViewRect>& avoid);

struct SelectedTextToolsLook {
    bool light = true;
    // The colour chosen for the next mark, if any.
    std::optional<std::uint32_t> chosen_colour;
    // The annotation editor's colour, the default of the line marks.
    std::uint32_t annotation_colour = 0xFF4B5C;
    // Marks can be made: an image's recognition on an unlocked pin (a text pin's text is its own
    // document).
    bool can_mark = false;
};

// The mark colour a kind (0 highlight, 1 underline, 2 wave, 3 strike) takes now.
std::uint32_t pin_mark_colour(std::uint8_t kind, const SelectedTextToolsLook& look);

// The bar ("pin-selected-text-tools") at its placement; its buttons hand their action to `send`.
ui::Element pin_selected_text_tools(const SelectionBarPlacement& placement, const SelectedTextToolsLook& look,
                                    std::function<void(PinAction)> send);

} // namespace brivanta::pin_window

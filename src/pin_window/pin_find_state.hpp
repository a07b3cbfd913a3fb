#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ocr/find/find_bar_state.hpp"
#include "ocr/text_layer.hpp"
#include "pin_window/pin_ocr_signature.hpp"
#include "pin_window/pin_panel_action_cell.hpp"
#include "toolbar/text_field.hpp"

// The find bar of a pin's recognised text: the shared bar state with the pin's query field, the
// result it was opened on, and the snapshots a painted bar and each of its clicks were made for.
namespace brivanta::pin_window {

// The geometry and content a painted find overlay and every find action were made for. Equal only
// when every field is equal (floats exactly).
struct PinFindLayoutKey {
    PinOcrSignature signature;
    std::uint64_t generation = 0;
    ocr::FindBounds visible;
    std::uint32_t image_width = 0, image_height = 0;
    double origin_x = 0, origin_y = 0, scale = 0;
    float window_scale = 1;
};
bool same_pin_find_layout(const PinFindLayoutKey& a, const PinFindLayoutKey& b);

// A bar element's snapshot of the pin at the press.
struct PinFindAction {
    ocr::FindAction code = ocr::FindAction::Nothing;
    PinFindLayoutKey layout;
    std::optional<ocr::TextLayerRange> selection;
    bool dragging = false;
    std::uint32_t mark_colour = 0;
    ocr::SharedFindToken bar_token, query_token, kind_token;
    std::string applied_query;
    ocr::FindStatus summary;
    // The recognised text the element was built for, by identity.
    std::shared_ptr<const std::string> source_text;
    // The current match and the complete match list the element showed, when it showed them:
    // Select and mark all act on these, not on what the bar holds at the commit.
    std::optional<ocr::FindMatchHandle> current;
    std::optional<ocr::FindMarkingHandle> marking;
};

using PinFindCell = PanelActionCell<PinFindAction, PinFindLayoutKey>;

struct PinFindBar {
    ocr::FindBarState bar;
    // The query field, a single-line field of the pin's window with its own keyboard focus and
    // input method; the bar searches its text once it changed.
    std::shared_ptr<toolbar::TextField> field;
    const std::string& query() const { return field->model().text(); }
    // The result the bar was opened on: its signature and the pin's recognition generation.
    PinOcrSignature signature;
    std::uint64_t generation = 0;
};

}  // namespace brivanta::pin_window

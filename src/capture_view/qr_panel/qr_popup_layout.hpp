#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture_view/qr_panel/qr_panel_state.hpp"
#include "core/bilingual_text.hpp"
#include "core/geometry.hpp"

// What the QR popup card shows and where it stands, worked out apart from the drawing.
namespace brivanta::capture_view {

inline constexpr float kQrPopupWidth = 280;
inline constexpr float kQrButtonSize = 32;

// One row of the card: its element id (a static text), its label and whether it shows
// highlighted.
struct QrPopupRow {
    std::string_view id;
    core::BilingualText label;
    bool marked = false;
};

struct QrPopupContent {
    core::BilingualText title;
    std::string preview;                // the text's first 300 characters
    std::optional<std::string> link;    // the link the text stands for
    float height = 0;                   // the height the placement reckons with
    std::vector<QrPopupRow> rows;       // copy, open (links only), show in the result panel
};

// The card of item `index`, with the copy row marked while `copied` names it.
QrPopupContent qr_popup_content(const QrPanelItem& item, std::size_t index, std::optional<std::size_t> copied);

// The card's left and top for a button centred at `centre` in a window of `window_width` ×
// `window_height`: right of the button, else left of it, else centred under or over it; always 8
// pixels clear of the window's edges where it fits.
core::PointF place_qr_popup(core::PointF centre, float popup_height, float window_width, float window_height);

}  // namespace brivanta::capture_view

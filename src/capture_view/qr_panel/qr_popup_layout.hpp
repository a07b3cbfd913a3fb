#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture_view/qr_panel/qr_panel_state.hpp"
#include "core/bilingual_text.hpp"

// What the QR popup card shows, worked out apart from the drawing (`canvas::place_qr_popup`
// places it).
namespace brivanta::capture_view {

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

}  // namespace brivanta::capture_view

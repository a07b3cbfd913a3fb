#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/pixel_rect.hpp"

// The capture window's QR panel: the codes found in the selection, each with a button on its
// centre, and the popup card of one of them. The window's renderer starts the scans and draws the
// buttons and the card from this state; every change happens on the UI thread, and the two
// generations tell a late scan or a late delayed close that it no longer applies.
namespace brivanta::capture_view {

// One code on screen: its text and its centre in canvas pixels.
struct QrPanelItem {
    std::string text;
    float x = 0;
    float y = 0;
    friend bool operator==(const QrPanelItem&, const QrPanelItem&) = default;
};

// What the pointer entered or left: a code's button, or the popup card.
struct QrHoverTarget {
    enum class Kind : std::uint8_t { Button, Popup };
    Kind kind = Kind::Button;
    std::size_t index = 0;
};

// The selection is read on its own when it is larger than 20 × 20 pixels and at most 9,000,000
// pixels.
bool qr_scan_qualifies(const image::PixelRect& selection);

class QrPanelState {
public:
    const std::optional<std::size_t>& open_popup() const { return open_popup_; }
    const std::optional<std::size_t>& copied_marker() const { return copied_; }
    const std::optional<std::size_t>& hovered_button() const { return hovered_button_; }
    const std::vector<QrPanelItem>& items() const { return items_; }
    const std::optional<std::pair<std::size_t, bool>>& last_dismissed() const { return last_dismissed_; }
    std::uint64_t scan_generation() const { return scan_generation_; }
    std::uint64_t hover_close_generation() const { return hover_close_generation_; }
    const std::optional<image::PixelRect>& scanned_area() const { return scanned_area_; }
    bool pinned() const { return pinned_; }
    bool popup_hovered() const { return popup_hovered_; }
    bool opening_link() const { return opening_link_; }
    // The open popup's item, when the index names one.
    const QrPanelItem* open_item() const;

    // Forgets the codes and the popup and makes every running scan stale; `area` is what the next
    // scan reads.
    void reset(std::optional<image::PixelRect> area);
    // The frame's look at the selection: a qualifying selection other than the scanned area
    // resets the panel to it and answers the generation its scan runs under; a selection that no
    // longer qualifies resets the panel to no area. Answers none when no scan is to start.
    std::optional<std::uint64_t> follow_selection(std::optional<image::PixelRect> selection);
    // Whether a scan started under `generation` still belongs to the panel.
    bool scan_is_current(std::uint64_t generation) const { return generation == scan_generation_; }
    // A finished scan: its codes become the items when it is current and found any. True when
    // they did (the window redraws).
    bool apply_scan(std::uint64_t generation, std::vector<QrPanelItem> codes);

    // The pointer entered or left a button or the popup. Answers the hover-close generation of a
    // delayed close to schedule (on leaving), or none.
    std::optional<std::uint64_t> hover(QrHoverTarget target, bool entered);
    // The delayed close of a popup left by the pointer: closes it only when nothing came back to
    // it since. True when a popup closed.
    bool close_if_idle(std::uint64_t hover_close_generation);
    // A click on button `index` with the system's click count. True when the click asks for the
    // code's link to open (a double click on a link).
    bool click_button(std::size_t index, int click_count, bool is_link);
    // Any press in the window, before an element sees it. True when a popup was open.
    bool dismiss();
    // A left or right press on the popup itself, after its dismissal: the popup stays, pinned.
    void restore();
    // Escape: true when it closed a popup (the key then goes no further).
    bool escape();
    // "Show in result panel" closes the popup.
    void close_popup();

    void mark_copied(std::size_t index) { copied_ = index; }
    // A link open starts only when none is under way; true when this one may start.
    bool begin_link_open();
    void end_link_open() { opening_link_ = false; }

private:
    void clear_flags() {
        pinned_ = false;
        popup_hovered_ = false;
    }

    std::optional<std::size_t> open_popup_;
    std::optional<std::size_t> copied_;
    std::optional<std::size_t> hovered_button_;
    std::vector<QrPanelItem> items_;
    std::optional<std::pair<std::size_t, bool>> last_dismissed_;
    std::uint64_t scan_generation_ = 0;
    std::uint64_t hover_close_generation_ = 0;
    std::optional<image::PixelRect> scanned_area_;
    bool pinned_ = false;
    bool popup_hovered_ = false;
    bool opening_link_ = false;
};

}  // namespace brivanta::capture_view

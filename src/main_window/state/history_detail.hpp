#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/bilingual_text.hpp"
#include "library/library_item.hpp"
#include "main_window/state/history_listing.hpp"

// What the History page's detail pane shows, worked out from the page's list alone so that the
// drawing only lays it out: a hint, the one focused item, or a summary of a selection of several.
namespace brivanta::main_window {

// The buttons an item offers, in the order the pane lists them.
enum class DetailAction : std::uint8_t {
    pin, copy_image, edit, view_image, reveal, play_here, open_in_system_app, copy_file, restore
};

// A property row; a value that does not depend on the language holds the same text twice.
// Where an item's preview picture stands.
enum class PreviewStatus : std::uint8_t { loaded, failed, pending, none };

struct DetailProperty {
    core::BilingualText label;
    core::BilingualText value;
    friend bool operator==(const DetailProperty&, const DetailProperty&) = default;
};

struct DetailHint {};

struct DetailItem {
    const library::LibraryItem* item = nullptr;
    std::vector<DetailProperty> properties;
    std::vector<DetailAction> actions;
    // A pin on the screen is managed on the Pins page: a note stands where Restore would.
    bool on_screen_note = false;
    // None for a pin on the screen, which cannot be deleted from here.
    std::optional<core::BilingualText> delete_label;
};

inline constexpr std::size_t kDetailSummaryRows = 8;

struct DetailSummary {
    std::size_t count = 0; // selected keys that still resolve to an item
    std::size_t images = 0;
    std::size_t recordings = 0;
    std::vector<const library::LibraryItem*> rows; // the first eight, in selection order
    std::size_t more = 0;                          // resolved items past those rows
};

using DetailContent = std::variant<DetailHint, DetailItem, DetailSummary>;

DetailContent history_detail_content(const HistoryListing& listing);

core::BilingualText detail_action_label(DetailAction action);
const char* detail_action_id(DetailAction action);

// The History page's room for the pane: a content width whose room beside the 300 px pane is at
// least 560 px shows it (and its toggle).
inline constexpr float kDetailPaneWidth = 300;
inline constexpr float kDetailMinimumRoom = 560;
float history_content_width(float window_width, float navigation_width);
bool history_detail_fits(float content_width);

}  // namespace brivanta::main_window

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <span>
#include <variant>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "library/library_item.hpp"

// The tools the History page runs on picked library items: their table, the pick rules and which
// items each accepts. Values are stored in the page state and never written elsewhere.
namespace brivanta::main_window {

enum class HistoryToolKind : std::uint8_t {
    view = 0, pin = 1, edit = 2, compare = 3, collage = 4, pdf = 5, batch = 6, split = 7, measure = 8, barcode = 9,
    gif = 10,
    none = 11, // where a kind is optional: accepts every item
};

inline constexpr std::size_t kUnlimitedPick = std::numeric_limits<std::size_t>::max();

struct HistoryToolEntry {
    HistoryToolKind kind;
    const char* id_suffix;
    const char* icon;
    core::BilingualText title;
    core::BilingualText hint;
    std::size_t min_images;
    std::size_t max_images;
};

const HistoryToolEntry& history_tool(HistoryToolKind kind);
// The most items a pick for `kind` keeps (1; 2 for Compare; unlimited for the many-image tools).
std::size_t history_tool_pick_limit(HistoryToolKind kind);

struct PickFits {
    bool has_other_items = false; // recordings picked beside the images: the tool skips them
};
struct PickCountOutOfRange {
    std::size_t min = 0;
    std::size_t max = 0;
};
struct PickNeedsOneRecording {};
struct PickNeedsOneItem {};
using HistoryToolPickCheck = std::variant<PickFits, PickCountOutOfRange, PickNeedsOneRecording, PickNeedsOneItem>;

HistoryToolPickCheck check_history_tool_pick(HistoryToolKind kind, std::size_t images, std::size_t recordings);
// The rule's message; empty for a fit.
core::BilingualText describe_history_tool_pick(const HistoryToolPickCheck& check);
bool pick_fits(const HistoryToolPickCheck& check);

// An image item: a capture, an external image, or a pin with an image file that is not a text pin.
bool is_history_image_item(const library::LibraryItem& item);
bool history_tool_accepts_item(HistoryToolKind kind, const library::LibraryItem& item);

// The selection bar's quick tools for i images and r recordings, the first the primary one.
std::vector<HistoryToolKind> history_quick_tools(std::size_t images, std::size_t recordings);

// The Tools menu's entries in order; `none` marks a separator.
std::span<const HistoryToolKind> history_tools_menu_entries();

// The image file of every image item, in order (a pin's from its asset in the workspace); a
// missing file fails with the item's title. Recordings, text pins and pins without an image are
// passed over.
core::Result<std::vector<std::filesystem::path>> library_items_image_paths(
    std::span<const library::LibraryItem* const> items, const std::filesystem::path& data_dir);

}  // namespace brivanta::main_window

#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/bilingual_text.hpp"
#include "library/history_shot.hpp"
#include "pin/workspace/wire_pin.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "recording/recording_library_model.hpp"

// The one record the library's pages, its catalogue and its tools work on: a capture of the
// history, a pin of the workspace, a finished recording or an image file the user added.
namespace brivanta::library {

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct CaptureItem {
    HistoryShot shot;
    friend bool operator==(const CaptureItem&, const CaptureItem&) = default;
};

// Values shown and stored in this order: append only.
enum class PinItemState : std::uint8_t { on_screen = 0, not_open = 1, closed = 2 };

struct PinItem {
    std::string pin_id;
    std::string group_name; // display name; empty when the pin's group is not among the groups
    std::optional<std::string> image_asset;
    bool is_text_pin = false;
    PinItemState state = PinItemState::not_open;
    std::optional<std::string> text_preview; // the start of a text pin's plain text
    friend bool operator==(const PinItem&, const PinItem&) = default;
};

struct ExternalImageItem {
    std::filesystem::path path;
    std::uint64_t size_bytes = 0;
    std::optional<std::chrono::system_clock::time_point> modified;
    friend bool operator==(const ExternalImageItem&, const ExternalImageItem&) = default;
};

using LibraryItemKind = std::variant<CaptureItem, PinItem, recording::RecordingItem, ExternalImageItem>;

// One entry of the library list.
struct LibraryItem {
    std::optional<std::uint64_t> size_bytes; // absent for pins
    std::string key;                         // identifies the item across reloads
    std::string title;                       // empty: the displayed title comes from the kind
    LibraryItemKind kind;
    std::chrono::system_clock::time_point time; // orders the list
    std::optional<PixelSize> pixel_size;
    friend bool operator==(const LibraryItem&, const LibraryItem&) = default;
};

// Key "shot:" + the path's display text; the file's size and time; the size its header gave.
LibraryItem history_shot_to_item(const HistoryShot& shot);

// Appends one library entry per recording, in the given order: key "rec:" + the path's display
// text, the file size, the modification time (the Unix epoch when the scan found none) and the
// pixel size only when both width and height are known.
void make_recording_entries(std::span<const recording::RecordingItem> items,
                            std::vector<LibraryItem>& entries);

// Key "file:" + the path's display text exactly as it is: Linux file names differ by letter
// case, so two paths that differ only there are two files and keep two items.
LibraryItem external_image_to_item(const std::filesystem::path& path, std::uint64_t size_bytes,
                                   std::optional<std::chrono::system_clock::time_point> modified, PixelSize size);

// Key "pin:" + id; the default title "贴图" is stored empty; the time the id encodes, else the
// record's update time; on screen when its id is among `open_ids`.
LibraryItem pin_record_to_item(const pin::PinRecord& record, std::span<const pin::WireGroup> groups,
                               const std::set<std::string>& open_ids);

// The same for a pin as the workspace's listing gives it (documents left out): a text pin by its
// flag, on screen while a pin window holds its lease in `root`.
LibraryItem pin_summary_to_item(const pin::PinSummary& summary, std::span<const pin::WireGroup> groups,
                                const std::filesystem::path& root);

// The creation time a pin id "<prefix>-<32 hex digits>-…" encodes (nanoseconds since 1970,
// below 2^64); none for any other id.
std::optional<std::chrono::system_clock::time_point> pin_id_created_time(std::string_view id);

// The list order: newer first, equal times by key, byte by byte.
bool compare_library_items(const LibraryItem& a, const LibraryItem& b);

// The title shown for the item in the interface language's pair.
core::BilingualText library_item_title(const LibraryItem& item);
core::BilingualText library_item_kind_label(const LibraryItem& item);

// The image file behind a capture or an external image; none for other kinds.
std::optional<std::filesystem::path> library_item_image_path(const LibraryItem& item);

}  // namespace brivanta::library

/*
 * Turns history shots, recordings, external images and pin records into one common item type, and
 * supplies its order, titles, labels and image paths. An item's key is a kind prefix plus its path
 * or pin id, so one file known as two kinds still gives two keys. The builders leave the title
 * empty where the source has none, and library_item_title fills the gap on request. Pin summaries
 * pass through the plain record builder, which prefers the creation time held in the pin's id.
 */
#include "library/library_item.hpp"

#include <algorithm>

#include "core/display_text.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin/workspace/workspace_queries.hpp"

namespace brivanta::library {
namespace {

using std::chrono::system_clock;

std::string path_text(const std::filesystem::path& path) { return core::display_text(path.native()); }

std::optional<PixelSize> to_pixel_size(const std::optional<HistoryPixelSize>& size) {
    if (!size) return std::nullopt;
    return PixelSize{size->width, size->height};
}

// The stem of a file name: before the last "."; a name whose only "." leads it, and "..", whole.
std::string file_stem(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") return std::string(name);
    return std::string(name.substr(0, dot));
}

std::optional<unsigned> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

}  // namespace

LibraryItem history_shot_to_item(const HistoryShot& shot) {
    return {
        .size_bytes = shot.bytes,
        .key = "shot:" + path_text(shot.path),
        .title = {},
        .kind = CaptureItem{shot},
        .time = shot.modified,
        .pixel_size = to_pixel_size(shot.size),
    };
}

// Appends to entries and leaves what is already there. The pixel size is set only when both sides
// are known. A recording without a modification time gets the clock's epoch, so it sorts behind
// items dated later instead of being dropped.
void make_recording_entries(std::span<const recording::RecordingItem> items,
                            std::vector<LibraryItem>& entries) {
    entries.reserve(entries.size() + items.size());
    for (const auto& item : items) {
        std::optional<PixelSize> pixel_size;
        if (item.width && item.height)
            pixel_size = PixelSize{*item.width, *item.height};
        entries.push_back({
            .size_bytes = item.size_bytes,
            .key = "rec:" + path_text(item.path),
            .title = {},
            .kind = item,
            .time = item.modified.value_or(system_clock::time_point{}),
            .pixel_size = pixel_size,
        });
    }
}

LibraryItem external_image_to_item(const std::filesystem::path& path, std::uint64_t size_bytes,
                                   std::optional<system_clock::time_point> modified, PixelSize size) {
    return {
        .size_bytes = size_bytes,
        .key = "file:" + path_text(path),
        .title = {},
        .kind = ExternalImageItem{path, size_bytes, modified},
        .time = modified.value_or(system_clock::time_point{}),
        .pixel_size = size,
    };
}

// Reads the field between the first and second "-" of the id as a hexadecimal count of nanoseconds
// since 1970; without a second "-" the field runs to the end. It must be exactly 32 characters
// long. If it is 24 zeros followed by 3b9aca00, the value is 1,000,000,000 and the time is one
// second after 1970.
std::optional<system_clock::time_point> pin_id_created_time(std::string_view id) {
    const auto first = id.find('-');
    if (first == std::string_view::npos) return std::nullopt;
    std::string_view field = id.substr(first + 1);
    field = field.substr(0, field.find('-'));
    if (field.size() != 32) return std::nullopt;
    std::string_view digits = field;
    // The sign counts towards the 32 characters, so 31 digits follow it.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    // A value of 2^64 or more is no time; every digit is still checked.
    std::uint64_t nanos = 0;
    bool too_large = false;
    for (const char c : digits) {
        const auto digit = hex_digit(c);
        if (!digit) return std::nullopt;
        // Tested before the shift: if one of the top four bits is set, shifting by 4 would push it
        // out and the value would look smaller than it is.
        if (nanos > (UINT64_MAX >> 4)) too_large = true;
        nanos = (nanos << 4) | *digit;
    }
    if (too_large) return std::nullopt;
    return system_clock::time_point{std::chrono::duration_cast<system_clock::duration>(
        std::chrono::seconds(nanos / 1'000'000'000) + std::chrono::nanoseconds(nanos % 1'000'000'000))};
}

LibraryItem pin_record_to_item(const pin::PinRecord& record, std::span<const pin::WireGroup> groups,
                               const std::set<std::string>& open_ids) {
    PinItem pin{record.id, {}, record.image_file, record.text_document.has_value(), PinItemState::not_open, std::nullopt};
    const auto group = std::ranges::find(groups, record.group_id, &pin::WireGroup::id);
    if (group != groups.end()) pin.group_name = pin::pin_group_display_name(*group);
    // A closed record stays closed even when its id is in open_ids.
    if (record.closed()) pin.state = PinItemState::closed;
    else if (open_ids.contains(record.id)) pin.state = PinItemState::on_screen;
    // An id that holds no time falls back to updated_ms, read as milliseconds since 1970.
    const auto time = pin_id_created_time(record.id)
                          .value_or(system_clock::time_point{std::chrono::milliseconds(record.updated_ms)});
    // The title "贴图" is treated as no title, so that library_item_title can show its bilingual
    // fallback.
    return {
        .size_bytes = std::nullopt,
        .key = "pin:" + record.id,
        .title = record.title == "贴图" ? std::string() : record.title,
        .kind = std::move(pin),
        .time = time,
        .pixel_size = PixelSize{record.placement.width, record.placement.height},
    };
}

// is_pin_in_use is asked only about a record that is not closed, so the set holds at most this one
// id. has_text then replaces the flag that the record builder derived from text_document.
LibraryItem pin_summary_to_item(const pin::PinSummary& summary, std::span<const pin::WireGroup> groups,
                                const std::filesystem::path& root) {
    std::set<std::string> open_ids;
    if (!summary.record.closed() && pin::is_pin_in_use(root, summary.record.id)) open_ids.insert(summary.record.id);
    auto item = pin_record_to_item(summary.record, groups, open_ids);
    auto& pin = std::get<PinItem>(item.kind);
    pin.is_text_pin = summary.has_text;
    pin.text_preview = summary.preview_text;
    return item;
}

// Same order as the query in read_catalog_rows; with unique keys no two items tie, so a sort gives
// one fixed result.
bool compare_library_items(const LibraryItem& a, const LibraryItem& b) {
    if (a.time != b.time) return a.time > b.time;
    return a.key < b.key;
}

core::BilingualText library_item_title(const LibraryItem& item) {
    if (!item.title.empty()) return core::BilingualText::untranslated(item.title);
    struct Title {
        core::BilingualText operator()(const CaptureItem&) const { return {"截图", "Capture"}; }
        core::BilingualText operator()(const PinItem& pin) const {
            return pin.is_text_pin ? core::BilingualText{"文字贴图", "Text pin"}
                                   : core::BilingualText{"未命名贴图", "Untitled pin"};
        }
        core::BilingualText operator()(const recording::RecordingItem& recording) const {
            return core::BilingualText::untranslated(file_stem(recording.file_name));
        }
        core::BilingualText operator()(const ExternalImageItem& image) const {
            return core::BilingualText::untranslated(file_stem(path_text(image.path.filename())));
        }
    };
    return std::visit(Title{}, item.kind);
}

core::BilingualText library_item_kind_label(const LibraryItem& item) {
    struct Label {
        core::BilingualText operator()(const CaptureItem&) const { return {"截图", "Capture"}; }
        core::BilingualText operator()(const PinItem& pin) const {
            return pin.is_text_pin ? core::BilingualText{"文字贴图", "Text pin"} : core::BilingualText{"贴图", "Pin"};
        }
        core::BilingualText operator()(const recording::RecordingItem&) const { return {"录屏", "Recording"}; }
        core::BilingualText operator()(const ExternalImageItem&) const { return {"外部图片", "External image"}; }
    };
    return std::visit(Label{}, item.kind);
}

// Only captures and external images give a path; a pin gives none even when its record names an
// image file.
std::optional<std::filesystem::path> library_item_image_path(const LibraryItem& item) {
    if (const auto* capture = std::get_if<CaptureItem>(&item.kind)) return capture->shot.path;
    if (const auto* image = std::get_if<ExternalImageItem>(&item.kind)) return image->path;
    return std::nullopt;
}

}  // namespace brivanta::library

#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"
#include "image/bgra_image.hpp"
#include "pin/closed_pins/closed_pin_state.hpp"
#include "pin/closed_pins/presentation_metadata.hpp"
#include "pin/text_metadata.hpp"

namespace brivanta::pin {

// The store of recently closed pins: "closed-pins" in the data directory, one record per closed
// pin (a PNG, an optional JSON metadata file, and a state file whose appearance under its ".ini"
// name commits the record). No index and no lock file: records are held by an exclusive flock
// of their state file, and whoever deletes a record's files takes that lock first.
std::filesystem::path closed_pin_folder(const std::filesystem::path& data_directory);

inline constexpr std::size_t kMaxClosedPinRecords = 20;
inline constexpr std::uint64_t kMaxClosedPinStoreBytes = 134'217'728;
inline constexpr std::chrono::seconds kMaxClosedPinAge{604'800};
inline constexpr std::size_t kMaxClosedPinMetadataBytes = 524'288;
// A state file is a few hundred bytes; anything near this bound is not one.
inline constexpr std::size_t kMaxClosedPinStateBytes = 65'536;

struct ClientRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct ClosedRasterPin {
    image::BgraImage image;
    WireState state;
    ClientRect client;
    bool exact_capture = false;
    WireRasterDocument document;
    std::optional<WireProcessingHistory> processing_history{};
    std::optional<WirePresentationStyle> style{};
};

struct ClosedTextPin {
    image::BgraImage image;
    WireState state;
    ClientRect client;
    bool exact_capture = false;
    WireTextDocument document;
};

// Whether closing saves a record (the `restore_closed_pins` setting); taking ignores it.
enum class ClosedPinSaving : std::uint8_t { off, on };

core::Result<void> save_closed_raster_pin(const std::filesystem::path& folder, ClosedPinSaving saving,
                                          const ClosedRasterPin& pin);
core::Result<void> save_closed_text_pin(const std::filesystem::path& folder, ClosedPinSaving saving,
                                        const ClosedTextPin& pin);

// The record being restored: its state file, locked. Dropping it leaves the record as it was.
class RestoreLease {
public:
    // `fd` holds the exclusive flock of the state file at `path`.
    RestoreLease(core::UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
    const std::filesystem::path& state_path() const { return path_; }

private:
    core::UniqueFd fd_;
    std::filesystem::path path_;
};

struct RestoredClosedPin {
    RestoreLease lease;
    ClosedPinState state;
    image::BgraImage image;
    std::optional<WireRasterDocument> raster_document{};
    std::optional<WireTextDocument> text_document{};
    std::optional<WirePresentationStyle> style{};
    std::optional<WirePresentationWindow> window{};
    std::optional<WireProcessingHistory> processing_history{};
    // Newer records passed over because they could not be restored; they stay on disk (for a
    // look, or for trimming) and no longer hide the older ones.
    std::size_t damaged_records_skipped = 0;
};

// The newest record no other process holds that can be restored; "没有可恢复的已关闭贴图" when
// there is none. A damaged record (unreadable state, missing or bad image, bad metadata, a state
// file emptied by a crash) is skipped and kept.
core::Result<RestoredClosedPin> take_newest_closed_pin(const std::filesystem::path& folder);

// The pin is open again: the state file becomes the "consumed=1" marker (written to a temporary
// file and renamed over it, so a crash leaves the whole record or the marker, never a torn
// file), then the record's files go.
core::Result<void> consume_restore_lease(RestoreLease lease);

// Keeps the 20 newest records within 128 MiB and 7 days; a record another process holds stays.
// A record goes for a missing image only when the PNG is really gone (ENOENT).
core::Result<void> trim_closed_pin_records(const std::filesystem::path& folder,
                                           std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

core::Result<void> clear_closed_pin_records(const std::filesystem::path& folder);

}  // namespace brivanta::pin

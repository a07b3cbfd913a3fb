#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "main_window/library.hpp"
#include "platform/graphics_adapters.hpp"
#include "recording/recording_library_model.hpp"
#include "recording/recording_recovery_copy.hpp"
#include "render/geometry.hpp"
#include "translate/translate.hpp"

namespace brivanta::annotation {
struct HistoryCommand;
} // namespace brivanta::annotation

// Small routines that sit with the OCR code but each serve one feature elsewhere; they keep no
// state and depend on their input alone.
namespace brivanta::ocr {

// Appends one library entry per recording, in the given order: key "rec:" + the path's display
// text, the file size, the modification time (the Unix epoch when the scan found none) and the
// pixel size only when both width and height are known.
void make_recording_entries(std::span<const recording::RecordingItem> items,
                            std::vector<main_window::LibraryItem>& entries);

// Sorts positions by their distance to `reference`, nearest first; the OCR result panel tries its
// candidate places in this order. Stable; distances and then positions compare in IEEE total
// order, so a NaN distance sorts last and −0.0 comes before +0.0.
void sort_by_distance_to(std::span<double> positions, double reference);

// The description of the adapter at `index`, which grows by one on every call; nothing when the
// factory has no adapter there or cannot get it (both end the listing). Bytes that are not UTF-8
// read as U+FFFD, NULs are trimmed from both ends, and an unreadable description is empty.
std::optional<std::string> next_adapter_description(const platform::GraphicsAdapterFactory& factory,
                                                    std::uint32_t& index);

// The request objects {"id", "text"} of the cells flagged for translation, in cell order.
std::vector<nlohmann::ordered_json>
translation_cell_objects(std::span<const translate::TranslationCell> cells);

// "<code>: <message>".
std::string recovery_copy_error_text(const recording::RecoveryCopyError& error);

// The last-used tool of each of the six tool groups, all unset (the no-tool code).
std::array<std::uint8_t, 6> no_group_tools();

// The bounding rectangle of every corner of the quads. Nothing for an empty list, a coordinate
// that is not finite, or a zero width or height.
std::optional<geometry::RectF>
quads_bounding_rect(std::span<const std::array<geometry::PointF, 4>> quads);

// The area of the OCR overlay's current selection: `given` when present, else the bounds of the
// boxes that cover the selected text (as the text layer reports them), else nothing.
std::optional<geometry::RectF>
selection_rect_or_bounds(std::optional<geometry::RectF> given,
                         std::span<const std::array<geometry::PointF, 4>> selection_boxes);

// Appends, for every whole four-byte pixel, its first three channels times alpha / 255 in their
// order and then alpha itself (0-255); a shorter tail is ignored. Colour sampling averages these
// to weigh colours by their alpha.
void premultiply_pixels_f64(std::span<const std::uint8_t> pixels, std::vector<double>& out);

// True when a long-image clip command is among the commands, batches searched at any depth.
bool commands_contain_long_clip(std::span<const annotation::HistoryCommand> commands);

struct QrCorner {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Maps the corners of a QR code found in a scaled and offset search image back to the source
// image: x / scale + offset x, y / scale + offset y.
std::array<geometry::PointF, 4> unscale_qr_corners(const std::array<QrCorner, 4>& corners,
                                                   float scale, std::uint32_t offset_x,
                                                   std::uint32_t offset_y);

} // namespace brivanta::ocr

/*
 * Turns recordings, adapter descriptions, translation cells, pixels and corner points into the
 * plain values callers need, one free function per job. Recording entries and adapter descriptions
 * share one text conversion, so ill-formed bytes read alike in both. The selection rectangle falls
 * back on the bounds of the quads, and the long-clip search is a pair of functions that call each
 * other to walk nested batches. Two functions append to the caller's vector and keep what it
 * already holds, while the adapter listing advances an index the caller must carry from one call
 * to the next.
 */
#include "ocr/ocr_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>
#include <unicode/unistr.h>

#include "annotation/document.hpp"
#include "annotation/tool.hpp"

namespace brivanta::ocr {
namespace {

// Text from bytes that may not be UTF-8: every ill-formed sequence becomes U+FFFD.
std::string display_text(std::string_view bytes) {
    std::string text;
    icu::UnicodeString::fromUTF8(
        icu::StringPiece(bytes.data(), static_cast<std::int32_t>(bytes.size())))
        .toUTF8String(text);
    return text;
}

bool is_long_clip(const annotation::HistoryCommand& command) {
    return std::visit(
        [](const auto& kind) -> bool {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, annotation::LongClipCommand>) {
                return true;
            } else if constexpr (std::is_same_v<Kind, annotation::BatchCommand>) {
                // Goes back through commands_contain_long_clip, so the recursion is as deep as the
                // batches are nested; an empty batch gives false.
                return commands_contain_long_clip(kind.commands);
            } else {
                return false;
            }
        },
        command.kind);
}

} // namespace

void make_recording_entries(std::span<const recording::RecordingItem> items,
                            std::vector<main_window::LibraryItem>& entries) {
    entries.reserve(entries.size() + items.size());
    for (const auto& item : items) {
        std::optional<main_window::PixelSize> pixel_size;
        if (item.width && item.height)
            pixel_size = main_window::PixelSize{*item.width, *item.height};
        entries.push_back({
            .size_bytes = item.size_bytes,
            .key = "rec:" + display_text(item.path.native()),
            .title = {},
            .kind = item,
            .time = item.modified.value_or(std::chrono::system_clock::time_point{}),
            .pixel_size = pixel_size,
        });
    }
}

void sort_by_distance_to(std::span<double> positions, double reference) {
    std::ranges::stable_sort(positions, [reference](double a, double b) {
        // A plain < on doubles is no valid sort order once a NaN appears; strong_order is. fabs
        // also clears the sign of a NaN distance, which would otherwise sort first. With reference
        // 10, the positions 13, 7, 10 become 10, 7, 13: 7 and 13 tie at distance 3 and the smaller
        // goes first.
        const auto by_distance =
            std::strong_order(std::fabs(a - reference), std::fabs(b - reference));
        if (by_distance != 0) return by_distance < 0;
        return std::strong_order(a, b) < 0;
    });
}

std::optional<std::string> next_adapter_description(const platform::GraphicsAdapterFactory& factory,
                                                    std::uint32_t& index) {
    const auto adapter = factory.enum_adapter(index);
    // Advances before the checks, so the call that ends the listing also moves the index.
    ++index;
    if (!adapter || !*adapter) return std::nullopt;
    // An empty string means an adapter without readable text and must not be taken for the end of
    // the listing, which is nullopt.
    if (!(*adapter)->description) return std::string{};
    std::string text = display_text(*(*adapter)->description);
    const auto first = text.find_first_not_of('\0');
    if (first == std::string::npos) return std::string{};
    // Only the outer NULs go; one between other characters stays. For two NULs, "AB" and a NUL,
    // first is 2 and the last match is 3, so the length is 3 - 2 + 1 = 2.
    return text.substr(first, text.find_last_not_of('\0') - first + 1);
}

std::vector<nlohmann::ordered_json>
translation_cell_objects(std::span<const translate::TranslationCell> cells) {
    std::vector<nlohmann::ordered_json> objects;
    for (const auto& cell : cells) {
        if (!cell.translate) continue;
        // ordered_json keeps insertion order, so "id" is written before "text".
        nlohmann::ordered_json object;
        object["id"] = cell.id;
        object["text"] = cell.text;
        objects.push_back(std::move(object));
    }
    return objects;
}

std::string recovery_copy_error_text(const recording::RecoveryCopyError& error) {
    return error.code + ": " + error.message;
}

std::array<std::uint8_t, 6> no_group_tools() {
    std::array<std::uint8_t, 6> tools;
    tools.fill(annotation::kToolCount);
    return tools;
}

std::optional<geometry::RectF>
quads_bounding_rect(std::span<const std::array<geometry::PointF, 4>> quads) {
    if (quads.empty()) return std::nullopt;
    // The limits start inverted, so the first corner replaces all four of them.
    float min_x = std::numeric_limits<float>::infinity(), min_y = min_x;
    float max_x = -min_x, max_y = -min_x;
    for (const auto& quad : quads) {
        for (const auto& corner : quad) {
            // One bad corner rejects the whole list. The test has to come before min and max,
            // whose comparisons with a NaN are false and would let it pass unnoticed.
            if (!std::isfinite(corner.x) || !std::isfinite(corner.y)) return std::nullopt;
            min_x = std::min(min_x, corner.x);
            min_y = std::min(min_y, corner.y);
            max_x = std::max(max_x, corner.x);
            max_y = std::max(max_y, corner.y);
        }
    }
    if (!(min_x < max_x) || !(min_y < max_y)) return std::nullopt;
    const geometry::RectF rect{min_x, min_y, max_x - min_x, max_y - min_y};
    // Corners far apart on both sides of zero can overflow the extent.
    if (!std::isfinite(rect.width) || !std::isfinite(rect.height)) return std::nullopt;
    return rect;
}

std::optional<geometry::RectF>
selection_rect_or_bounds(std::optional<geometry::RectF> given,
                         std::span<const std::array<geometry::PointF, 4>> selection_boxes) {
    // A given rectangle is returned as it is, without the finite and size checks that the computed
    // bounds go through.
    if (given) return given;
    return quads_bounding_rect(selection_boxes);
}

void premultiply_pixels_f64(std::span<const std::uint8_t> pixels, std::vector<double>& out) {
    // Integer division drops the tail: 10 bytes give 2 pixels. A pixel of 200, 100, 50 with alpha
    // 51 has weight 0.2 and appends 40, 20, 10, 51.
    const std::size_t count = pixels.size() / 4;
    out.reserve(out.size() + count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* p = &pixels[i * 4];
        const double alpha = p[3];
        const double weight = alpha / 255.0;
        out.insert(out.end(), {p[0] * weight, p[1] * weight, p[2] * weight, alpha});
    }
}

bool commands_contain_long_clip(std::span<const annotation::HistoryCommand> commands) {
    return std::ranges::any_of(commands, is_long_clip);
}

std::array<geometry::PointF, 4> unscale_qr_corners(const std::array<QrCorner, 4>& corners,
                                                   float scale, std::uint32_t offset_x,
                                                   std::uint32_t offset_y) {
    std::array<geometry::PointF, 4> mapped;
    for (std::size_t i = 0; i < 4; ++i) {
        // The offset is in source pixels, so it is added after the division: x = 300 at scale 2
        // with offset 40 gives 190. The scale must not be zero.
        mapped[i] = {static_cast<float>(corners[i].x) / scale + static_cast<float>(offset_x),
                     static_cast<float>(corners[i].y) / scale + static_cast<float>(offset_y)};
    }
    return mapped;
}

} // namespace brivanta::ocr

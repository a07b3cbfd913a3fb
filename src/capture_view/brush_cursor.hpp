#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/geometry.hpp"
#include "image/bgra_image.hpp"

// The brush ring cursor: a circle of the brush's diameter, white over a dark halo, that the capture
// canvas shows for round brush tools. Drawn by the program, cached per quarter pixel of diameter.
namespace brivanta::capture_view {

struct BrushCursor {
    std::shared_ptr<const image::BgraImage> image;  // straight BGRA
    core::Point<std::int32_t> hot_spot;
};

// The ring for a diameter key (the diameter in quarter pixels).
BrushCursor draw_brush_cursor(std::uint32_t key);

// At most 64 cursors and 4 MiB of bitmaps; past either limit a new diameter gets none.
class BrushCursorCache {
public:
    static constexpr std::size_t kMaxEntries = 64;
    static constexpr std::uint64_t kMaxBytes = 4'194'304;

    // None unless 6 ≤ diameter ≤ 512 (device pixels) and the cache has room.
    std::optional<BrushCursor> cursor_for_diameter(float diameter);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::uint32_t, BrushCursor>> entries_;
    std::uint64_t bytes_ = 0;
};

// The process's cache.
std::optional<BrushCursor> brush_cursor_for_diameter(float diameter);

}  // namespace brivanta::capture_view

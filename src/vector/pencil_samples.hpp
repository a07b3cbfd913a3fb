#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/geometry.hpp"

namespace brivanta::vector {

using core::PointF;

// The last sample handed out for the stroke in progress, in screen pixels.
struct PenSampleCursor {
    bool valid = false;
    std::int32_t screen_x = 0;
    std::int32_t screen_y = 0;
    std::uint32_t time_ms = 0;
};

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// One position of the window system's pointer history: screen pixels and its time.
struct PenHistoryEntry {
    ScreenPoint at;
    std::uint32_t time_ms = 0;
    friend bool operator==(const PenHistoryEntry&, const PenHistoryEntry&) = default;
};

// The pointer history that ends at a sample (its screen position and time), newest first, at most
// 64 entries; empty when the system keeps none.
using PenHistory = std::function<std::vector<PenHistoryEntry>(ScreenPoint at, std::uint32_t time_ms)>;

// Starts a stroke at its first client position.
void begin_pen_samples(PenSampleCursor& cursor, std::optional<ScreenPoint> client_origin, PointF position,
                       std::uint32_t time_ms);

// The positions to feed into the stroke for one pointer move, in client pixels, the current one
// last: the positions the pointer passed since the cursor's last sample, as the history recorded
// them, without repeats. Any doubt about the history (none, out of order, not reaching the
// current position) gives the rounded current position alone; a missing client origin also
// clears the cursor.
std::vector<PointF> gather_pen_samples(PenSampleCursor& cursor, std::optional<ScreenPoint> client_origin,
                                       PointF position, std::uint32_t time_ms, const PenHistory& history);

}  // namespace brivanta::vector

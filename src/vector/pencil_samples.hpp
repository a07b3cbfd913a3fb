#pragma once

#include <cstdint>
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
};

// Starts a stroke at its first client position.
void begin_pen_samples(PenSampleCursor& cursor, std::optional<ScreenPoint> client_origin, PointF position,
                       std::uint32_t time_ms);

// The positions to feed into the stroke for one pointer move, the current one last. X11 keeps
// no history of the positions it coalesced between move events, so this is always the rounded
// current position alone; the cursor still follows the stroke, and a missing client origin
// clears it.
std::vector<PointF> gather_pen_samples(PenSampleCursor& cursor, std::optional<ScreenPoint> client_origin,
                                       PointF position, std::uint32_t time_ms);

}  // namespace brivanta::vector

#pragma once

#include <cstdint>
#include <optional>

#include "image/bgra_image.hpp"

namespace brivanta::long_clip {

// The part of a frame between its static bands, in scroll-axis terms.
struct ContentWindow {
    std::uint32_t cross_start = 0;
    std::uint32_t axis_start = 0;
    std::uint32_t cross_length = 0;
    std::uint32_t axis_length = 0;
    friend bool operator==(const ContentWindow&, const ContentWindow&) = default;
};

// Lines that stayed identical between frames, counted inward from the edges: leading and
// trailing along the scroll axis, start and end side across it.
struct FixedBands {
    std::uint32_t leading = 0;
    std::uint32_t trailing = 0;
    std::uint32_t start_side = 0;
    std::uint32_t end_side = 0;
    friend bool operator==(const FixedBands&, const FixedBands&) = default;
};

// What the detector keeps across frames: the bands found so far (they only shrink) and the
// content window of its last result.
struct StaticChromeState {
    std::optional<FixedBands> bands;
    std::optional<ContentWindow> window;
};

// Compares two frames of one capture for a fixed header, footer or side bars and updates
// `state`; the result is the content window (absent when no usable one exists).
std::optional<ContentWindow> detect_static_chrome(const image::BgraImage& previous, const image::BgraImage& next,
                                                  bool horizontal, StaticChromeState& state);

}  // namespace brivanta::long_clip

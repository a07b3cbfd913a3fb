#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"

// Where the selection bar (the size text, refresh, the finish looks and "more") goes beside the
// selection: a small search over places around the selection, the toolbars and the screen corners,
// scored by overlap and distance, preferring a place above the selection.
namespace brivanta::capture_view {

enum class SelectionBarVariant : std::uint8_t { InlineLooks, StyleMenu, None };

struct SelectionBarLayout {
    core::RectF bar;        // logical pixels
    core::RectF screen;
    core::RectF selection;
    SelectionBarVariant variant = SelectionBarVariant::None;
};

struct SelectionBarInput {
    bool plain_capture = true;  // not the pin host, no image session
    image::PixelRect selection;  // physical pixels
    image::PixelRect screen;     // the current screen, physical pixels
    float scale = 1;
    // The toolbar's and property bar's rectangles and the recognition panel's, logical pixels;
    // unusable ones are skipped.
    std::vector<core::RectF> obstacles;
    float size_text_width = 0;  // the measured width of the selection size text
    float widest_look_label = 0;
};

SelectionBarLayout layout_selection_bar(const SelectionBarInput& input);

}  // namespace brivanta::capture_view

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/element.hpp"

// What the capture window lays over the area while a recognition runs: a thin frame, a soft band
// sweeping down and the label pill "识别中" / "Recognizing".
namespace brivanta::canvas {

// Where the label pill goes inside `container` for a text `text_width` wide: a pill of the text
// plus 28 by 26, centred, when the container leaves 16 more across and is at least 42 high.
std::optional<ui::Bounds> fit_ocr_progress_label(const ui::Bounds& container, float text_width);

struct RecognitionScanInput {
    ui::Bounds frame;          // the area, window logical pixels
    float band_centre = 0;     // window logical pixels
    float band_height = 0;
    std::uint8_t frame_alpha = 255;
    std::string label;         // in the interface language
    float label_width = 0;     // the label's text width at 12 logical pixels
    bool light = true;
};

// None for an empty frame. Everything is clipped to the frame; the label shows only where it fits.
std::optional<ui::Element> recognition_scan_overlay(const RecognitionScanInput& in);

}  // namespace brivanta::canvas

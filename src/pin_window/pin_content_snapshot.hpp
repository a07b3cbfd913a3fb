#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "image/bgra_image.hpp"
#include "pin/pin_capture_source.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin_window/pin_adjustment_history.hpp"

// Everything that makes up a pin's content, so that an operation replacing it in several steps
// (a flatten of the drawing, an undo or redo of one) can put it back exactly as it was.
namespace brivanta::pin_window {

class PinView;
struct PinAnnotationLayer;

// Shared objects are held by reference: taking a snapshot copies no pixels, and holding one keeps
// the annotation layer alive after the pin dropped it.
struct PinContentSnapshot {
    // The image before adjustments and the one shown.
    std::shared_ptr<const image::BgraImage> base;
    std::shared_ptr<const image::BgraImage> current;
    pin::WireAdjustments adjustments;
    PinAdjustmentHistory history;
    std::shared_ptr<PinAnnotationLayer> layer;
    // A pin handed over by a capture: the full frozen capture and its description.
    std::shared_ptr<const pin::PinCaptureSource> capture_source;
    std::optional<pin::CaptureSourceMetadata> capture_metadata;

    std::uint32_t base_width() const { return base ? base->width : 0; }
    std::uint32_t base_height() const { return base ? base->height : 0; }
};

PinContentSnapshot snapshot_pin_content(const PinView& view);

// Puts every item back, releasing what the pin held before; the pin redraws, its toolbar follows
// the restored layer's history, and the record is saved again soon.
void restore_pin_content(PinView& view, PinContentSnapshot snapshot);

}  // namespace brivanta::pin_window

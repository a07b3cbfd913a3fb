#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "pin/pin_capture_source.hpp"
#include "pin/raster_document.hpp"

// The drawing on a pin: its annotation layer (none until annotation mode is first entered), for a
// pin handed over by a capture with its drawing also the full frozen capture behind the layer and
// the description its stored document carries (none for other pins and once the drawing was
// flattened into the image), and how the layer shows: annotation mode (the pointer draws with the
// layer's tool, else it moves the pin), the annotation toolbar, and whether the drawing is shown.
namespace brivanta::pin_window {

struct PinAnnotationLayer;

class PinAnnotations {
public:
    PinAnnotationLayer* layer() const { return layer_.get(); }
    const std::shared_ptr<PinAnnotationLayer>& shared_layer() const { return layer_; }
    void set_layer(std::shared_ptr<PinAnnotationLayer> layer) { layer_ = std::move(layer); }
    void drop_layer() { layer_.reset(); }

    const std::shared_ptr<const pin::PinCaptureSource>& capture_source() const { return capture_source_; }
    const std::optional<pin::CaptureSourceMetadata>& capture_metadata() const { return capture_metadata_; }
    void set_capture(std::shared_ptr<const pin::PinCaptureSource> source,
                     std::optional<pin::CaptureSourceMetadata> metadata) {
        capture_source_ = std::move(source);
        capture_metadata_ = std::move(metadata);
    }
    // The pin became a plain image: the capture lives on only in the content snapshots.
    void drop_capture() { set_capture(nullptr, std::nullopt); }

    bool mode_on() const { return mode_on_; }
    bool toolbar_shown() const { return toolbar_shown_; }
    bool shown() const { return shown_; }
    void set_mode(bool on) { mode_on_ = on; }
    void set_toolbar_shown(bool shown) { toolbar_shown_ = shown; }
    // Hiding the drawing only changes what the pin shows: every output still carries it.
    void set_shown(bool shown) { shown_ = shown; }

private:
    std::shared_ptr<PinAnnotationLayer> layer_;
    std::shared_ptr<const pin::PinCaptureSource> capture_source_;
    std::optional<pin::CaptureSourceMetadata> capture_metadata_;
    bool mode_on_ = false;
    bool toolbar_shown_ = false;
    bool shown_ = true;
};

}  // namespace brivanta::pin_window

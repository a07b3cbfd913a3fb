/*
 * Copies a pin's images, adjustments, history and annotation state out of its view, and later
 * moves them back in.
 */
#include "pin_window/pin_content_snapshot.hpp"

#include "pin_window/pin_view.hpp"

namespace brivanta::pin_window {

PinContentSnapshot snapshot_pin_content(const PinView& view) {
    const PinContent& content = view.content();
    const PinAnnotations& annotations = view.annotations();
    // These values fill the struct by position, so they must keep its field order; base and
    // current share a type, so swapping them would still compile.
    return {content.base(),         content.current(),           content.adjustments(),
            content.history(),      annotations.shared_layer(),  annotations.capture_source(),
            annotations.capture_metadata()};
}

void restore_pin_content(PinView& view, PinContentSnapshot snapshot) {
    view.content().restore_adjustments(snapshot.adjustments, std::move(snapshot.history));
    view.annotations().set_layer(std::move(snapshot.layer));
    view.annotations().set_capture(std::move(snapshot.capture_source), std::move(snapshot.capture_metadata));
    view.set_content(std::move(snapshot.base), std::move(snapshot.current));
}

}  // namespace brivanta::pin_window

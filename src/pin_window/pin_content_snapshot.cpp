#include "pin_window/pin_content_snapshot.hpp"

#include "pin_window/pin_view.hpp"

namespace brivanta::pin_window {

PinContentSnapshot snapshot_pin_content(const PinView& view) {
    return {view.base(),           view.current_frame(),   view.adjustments,     view.history,
            view.annotation,       view.capture_source,    view.capture_metadata};
}

void restore_pin_content(PinView& view, PinContentSnapshot snapshot) {
    view.adjustments = snapshot.adjustments;
    view.history = std::move(snapshot.history);
    view.annotation = std::move(snapshot.layer);
    view.capture_source = std::move(snapshot.capture_source);
    view.capture_metadata = std::move(snapshot.capture_metadata);
    view.set_content(std::move(snapshot.base), std::move(snapshot.current));
}

}  // namespace brivanta::pin_window

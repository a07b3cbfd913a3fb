/*
 * Opens a second pin from the state of an existing one. The new origin is worked out first, so a
 * copy that would overflow the coordinates is refused before anything is opened.
 */
#include "pin_window/pin_duplicate.hpp"

#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_opener.hpp"
#include "pin_window/pin_view.hpp"

namespace brivanta::pin_window {

namespace {

constexpr std::int32_t kDuplicateOffset = 24;
// The first origin whose copy would not fit: 2147483647 − 23.
constexpr std::int32_t kFirstRefusedOrigin = INT32_MAX - (kDuplicateOffset - 1);

} // namespace

core::Result<std::pair<std::int32_t, std::int32_t>> duplicate_pin_origin(const platform::PhysicalRect& window) {
    // Tested before adding, because signed overflow is undefined. An origin of 2147483623 still
    // passes and gives 2147483647; 2147483624 is refused.
    if (window.x >= kFirstRefusedOrigin) return core::Error::internal("复制贴图横坐标溢出");
    if (window.y >= kFirstRefusedOrigin) return core::Error::internal("复制贴图纵坐标溢出");
    return std::pair{window.x + kDuplicateOffset, window.y + kDuplicateOffset};
}

core::Result<void> duplicate_pin(PinView& view, ui::Window& window) {
    BRIVANTA_TRY(const auto origin, duplicate_pin_origin(pin_window_rect(view, window)));
    PinOpenRequest open;
    open.image = view.base();
    open.x = origin.first;
    open.y = origin.second;
    open.setup.adjustments = view.content().adjustments();
    open.setup.history = view.content().history();
    open.setup.zoom = view.zoom();
    open.setup.source_file = view.content().source_file();
    open.setup.finish = view.presentation().finish();
    // A pin without a drawing layer also passes on no capture source or metadata; the request
    // keeps its defaults for them.
    if (const PinAnnotationLayer* layer = view.annotations().layer()) {
        open.annotations = layer->editor.document;
        open.capture_source = view.annotations().capture_source();
        open.capture_metadata = view.annotations().capture_metadata();
    }
    BRIVANTA_TRY(const auto handle, open_raster_pin(view.app(), std::move(open)));
    (void)handle;
    return core::ok();
}

} // namespace brivanta::pin_window

/*
 * Compares two layout snapshots field by field, so that a find action made for one geometry or
 * recognition result can be told from the pin's present one.
 */
#include "pin_window/pin_find_state.hpp"

namespace brivanta::pin_window {

bool same_pin_find_layout(const PinFindLayoutKey& a, const PinFindLayoutKey& b) {
    return same_pin_ocr_signature(a.signature, b.signature) && a.generation == b.generation && a.visible == b.visible &&
           a.image_width == b.image_width && a.image_height == b.image_height && a.origin_x == b.origin_x &&
           a.origin_y == b.origin_y && a.scale == b.scale && a.window_scale == b.window_scale;
}

}  // namespace brivanta::pin_window

#include "pin_window/pin_sensitive_state.hpp"

namespace brivanta::pin_window {

bool same_pin_sensitive_source(const PinSensitiveSource& a, const PinSensitiveSource& b) {
    return same_pin_ocr_signature(a.signature, b.signature) && a.result == b.result && a.generation == b.generation &&
           a.image_width == b.image_width && a.image_height == b.image_height && a.theme == b.theme;
}

bool same_pin_sensitive_layout(const PinSensitiveLayoutKey& a, const PinSensitiveLayoutKey& b) {
    return a.window_width == b.window_width && a.window_height == b.window_height && a.window_scale == b.window_scale &&
           a.origin_x == b.origin_x && a.origin_y == b.origin_y && a.scale == b.scale && a.visible == b.visible &&
           same_pin_sensitive_source(a.source, b.source);
}

bool same_pin_sensitive_hit(const PinSensitiveAction& a, const PinSensitiveAction& b) {
    if (a.hit != b.hit) return false;
    if (a.hit == PinSensitiveHit::toggle) return a.index == b.index;
    if (a.hit == PinSensitiveHit::apply) return a.tool == b.tool;
    return true;
}

}  // namespace brivanta::pin_window

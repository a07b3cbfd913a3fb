/*
 * Compares two signatures: the plain fields must all match, while the session ids and crop
 * rectangles are compared only where both sides carry them.
 */
#include "pin_window/pin_ocr_signature.hpp"

namespace brivanta::pin_window {

bool same_pin_ocr_signature(const PinOcrSignature& a, const PinOcrSignature& b) {
    if (a.session != b.session || a.revision != b.revision || a.image != b.image || a.crop != b.crop ||
        a.annotations_visible != b.annotations_visible) {
        return false;
    }
    // Either half makes an id present: 0 with generation 3 differs from 0 with 0.
    const bool a_id = a.entity_id != 0 || a.entity_generation != 0;
    const bool b_id = b.entity_id != 0 || b.entity_generation != 0;
    if (a_id != b_id) return false;
    if (a_id && (a.entity_id != b.entity_id || a.entity_generation != b.entity_generation)) return false;
    if (a.crop && b.crop) {
        return a.crop_x == b.crop_x && a.crop_y == b.crop_y && a.crop_width == b.crop_width &&
               a.crop_height == b.crop_height;
    }
    return true;
}

} // namespace brivanta::pin_window

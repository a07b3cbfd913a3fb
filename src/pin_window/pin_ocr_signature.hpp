#pragma once

#include <cstdint>

// What a recognition of a pin's image, and every snapshot made from it, is bound to.
namespace brivanta::pin_window {

// The content a recognition belongs to. Any difference means the pin shows something else now.
struct PinOcrSignature {
    bool session = false;
    // The annotation document's revision (0 without a session).
    std::uint64_t revision = 0;
    // The pin's shown image, by identity.
    const void* image = nullptr;
    // The annotation session's identity and generation (zero without one).
    std::uint32_t entity_id = 0;
    std::uint32_t entity_generation = 0;
    bool crop = false;
    std::int32_t crop_x = 0, crop_y = 0, crop_width = 0, crop_height = 0;
    std::uint8_t annotations_visible = 0;
};

// Field by field; the session ids count as equal when both are zero or both non-zero and equal
// with equal generations; crop rectangles are compared only when both carry one.
bool same_pin_ocr_signature(const PinOcrSignature& a, const PinOcrSignature& b);

} // namespace brivanta::pin_window

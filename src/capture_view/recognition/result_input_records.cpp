/*
 * Packs a mouse press into one value that compares field by field, so that a release can be
 * matched with its press.
 */
#include "capture_view/recognition/result_input_records.hpp"

namespace brivanta::capture_view {

PressSignature press_signature(ui::MouseButton button, ui::Point position, const ui::Modifiers& modifiers, int click_count) {
    // Control and shift together give 1 | 4 = 5.
    const auto bit = [](bool on, int shift) { return static_cast<std::uint8_t>(on ? 1 << shift : 0); };
    // first_click is 1 for a count of 0 or 1 and 0 above that.
    return {position.x,
            position.y,
            click_count,
            static_cast<std::uint8_t>(bit(modifiers.control, 0) | bit(modifiers.alt, 1) | bit(modifiers.shift, 2) |
                                      bit(modifiers.platform, 3) | bit(modifiers.function, 4)),
            button == ui::MouseButton::left,
            static_cast<std::uint8_t>(click_count <= 1 ? 1 : 0)};
}

}  // namespace brivanta::capture_view

#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "ocr/text_layer.hpp"

// The selection over a pin's recognised text: whether text selection is on, the selected range
// (byte offsets, ordered) with its keyboard view (which end moves), whether the selection's
// tools are shown, a drag under way with the pointer it holds, and whether the
// pointer is over a glyph.
namespace brivanta::pin_window {

class PinTextSelection {
public:
    bool on() const { return on_; }
    const std::optional<ocr::TextLayerRange>& range() const { return range_; }
    const std::optional<ocr::TextLayerSelection>& keyboard() const { return keyboard_; }
    bool tools_shown() const { return tools_shown_; }
    // The anchor of a selection drag under way.
    const std::optional<std::uint64_t>& drag_anchor() const { return drag_anchor_; }
    // The window holds the pointer for that drag.
    bool drag_capture() const { return drag_capture_; }
    bool pointer_on_text() const { return pointer_on_text_; }

    void set_on(bool on) { on_ = on; }
    void set_range(std::optional<ocr::TextLayerRange> range) { range_ = range; }
    void set_keyboard(std::optional<ocr::TextLayerSelection> keyboard) { keyboard_ = keyboard; }
    void show_tools(bool shown) { tools_shown_ = shown; }
    // A press on the text starts a drag from `anchor`; the window holds the pointer for it.
    void start_drag(std::uint64_t anchor) {
        drag_anchor_ = anchor;
        drag_capture_ = true;
    }
    // Ends a drag; true when the window held the pointer for it (the caller releases it).
    bool end_drag() {
        drag_anchor_.reset();
        return std::exchange(drag_capture_, false);
    }
    // False when the pointer was already where it is.
    bool set_pointer_on_text(bool on_text) { return std::exchange(pointer_on_text_, on_text) != on_text; }

private:
    bool on_ = false;
    std::optional<ocr::TextLayerRange> range_;
    bool tools_shown_ = false;
    std::optional<ocr::TextLayerSelection> keyboard_;
    std::optional<std::uint64_t> drag_anchor_;
    bool drag_capture_ = false;
    bool pointer_on_text_ = false;
};

}  // namespace brivanta::pin_window

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "annotation/text/press.hpp"
#include "capture_view/text_caret.hpp"
#include "core/geometry.hpp"
#include "vector/pencil_samples.hpp"

// What the view knows of the pointer between its gestures: where it last was on the canvas, a
// Text-tool press waiting for its release, the caret the pointer placed in the open text edit,
// the marks of a press another handler of the window took, and the last sample of the Pen stroke
// being drawn.
namespace brivanta::capture_view {

class PointerInput {
public:
    // Canvas pixels.
    core::Point<std::int32_t> position() const { return position_; }
    void move_to(core::Point<std::int32_t> position) { position_ = position; }

    // A Text-tool press on an existing text object, waiting for its release to place the caret.
    const std::optional<annotation::TextPress>& text_press() const { return text_press_; }
    void hold_text_press(annotation::TextPress press) { text_press_ = std::move(press); }
    std::optional<annotation::TextPress> take_text_press() { return std::exchange(text_press_, std::nullopt); }
    void drop_text_press() { text_press_.reset(); }

    const TextCaret& text_caret() const { return caret_; }
    // The caret and anchor the pointer chose; the serial moves so the text input takes them over.
    void place_caret(std::size_t anchor, std::size_t caret) {
        caret_.anchor = anchor;
        caret_.caret = caret;
        ++caret_.serial;
    }
    void begin_caret_drag() { caret_.drag_selecting = true; }
    // Whether a drag selection was running.
    bool end_caret_drag() { return std::exchange(caret_.drag_selecting, false); }
    void forget_kept_anchor() { caret_.anchor_kept = false; }

    // Set by other handlers of the window that took a press (a bar, a panel), so that the release
    // that follows is swallowed; every press clears both.
    const std::array<bool, 2>& release_marks() const { return release_marks_; }
    void mark_release_taken(std::size_t handler) { release_marks_.at(handler) = true; }
    void clear_release_marks() { release_marks_ = {}; }
    // Whether a mark was set; clears them.
    bool take_release_marks() { return std::exchange(release_marks_, {}) != std::array<bool, 2>{}; }

    // The last sample of the Pen stroke being drawn, from which the next move asks the pointer
    // history for the positions the window system coalesced; the history carries it on.
    const vector::PenSampleCursor& pen_cursor() const { return pen_cursor_; }
    vector::PenSampleCursor& pen_samples() { return pen_cursor_; }
    void end_pen_stroke() { pen_cursor_.valid = false; }

private:
    core::Point<std::int32_t> position_;
    std::optional<annotation::TextPress> text_press_;
    TextCaret caret_;
    std::array<bool, 2> release_marks_{};
    vector::PenSampleCursor pen_cursor_;
};

}  // namespace brivanta::capture_view

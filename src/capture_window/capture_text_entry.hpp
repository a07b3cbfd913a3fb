#pragma once

#include <cstdint>

#include "capture_view/capture_view.hpp"
#include "toolbar/text_input.hpp"
#include "ui/input.hpp"

// The keyboard of the annotation text being edited on the capture canvas: the text input over
// the view's open text edit, kept in step with the caret the pointer places.
namespace brivanta::capture_window {

class CaptureTextEntry {
public:
    explicit CaptureTextEntry(capture_view::CaptureView& view);

    // A key the capture view passed on while a text edit is open: caret keys, deletions, line
    // breaks and typed text edit the text; Enter and Escape (and Backspace or Delete on an empty
    // text) finish the edit. True when the key was taken.
    bool key_down(const ui::KeyDownEvent& key);

    // After any input: a newly opened edit starts with its whole text selected, a caret the
    // pointer placed is taken over, and the view learns whether a composition runs.
    void sync();

private:
    capture_view::CaptureView& view_;
    text_input::AnnotationTextInput input_;
    bool open_ = false;
    std::uint64_t caret_serial_ = 0;
};

}  // namespace brivanta::capture_window

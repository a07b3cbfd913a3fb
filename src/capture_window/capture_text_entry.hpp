#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "capture_view/capture_view.hpp"
#include "toolbar/text_input.hpp"
#include "ui/element.hpp"
#include "ui/input.hpp"
#include "ui/text_input.hpp"

// The keyboard of the annotation text being edited on the capture canvas: the text input over
// the view's open text edit, kept in step with the caret the pointer places, and the input
// method's composition registered with the window.
namespace brivanta::capture_window {

// Where Ctrl+C and Ctrl+X put the selected text and where Ctrl+V takes text from.
struct TextEntryClipboard {
    std::function<void(const std::string&)> copy;
    std::function<std::optional<std::string>()> paste;
};

class CaptureTextEntry {
public:
    CaptureTextEntry(capture_view::CaptureView& view, TextEntryClipboard clipboard);

    // A key the capture view passed on while a text edit is open: caret keys, deletions, line
    // breaks, the clipboard keys and typed text edit the text; Enter and Escape (and Backspace or
    // Delete on an empty text) finish the edit. True when the key was taken.
    bool key_down(const ui::KeyDownEvent& key);

    // After any input: a newly opened edit starts with its whole text selected, a caret the
    // pointer placed is taken over, and the view learns whether a composition runs.
    void sync();

    // The input method's contract over the open edit, for the element that holds the keyboard
    // focus while an edit is open; the composition it marks is the view's `input_holds.composing()`.
    std::shared_ptr<ui::TextInputHandler> input_handler() const { return bridge_; }
    const ui::FocusHandle& focus_handle() const { return focus_; }

    // The selection (byte offsets, start before end) and the caret's end of it, as drawn.
    std::pair<std::size_t, std::size_t> selection() const { return input_->selection(); }
    std::size_t caret() const;
    // Where the drawn caret stands (logical window pixels): the input method puts its candidate
    // window there. None while the caret is not drawn focused.
    void set_caret_box(std::optional<ui::Bounds> box) { *caret_box_ = box; }

private:
    capture_view::CaptureView& view_;
    std::shared_ptr<text_input::AnnotationTextInput> input_;
    std::shared_ptr<std::optional<ui::Bounds>> caret_box_ = std::make_shared<std::optional<ui::Bounds>>();
    std::shared_ptr<ui::TextInputHandler> bridge_;
    ui::FocusHandle focus_;
    bool open_ = false;
    std::uint64_t caret_serial_ = 0;
};

}  // namespace brivanta::capture_window

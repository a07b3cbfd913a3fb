/*
 * Ties the text edit open in the capture view to the keyboard and the input method. The text stays
 * in the view, reached through callbacks that hold it by reference, so the view must outlive them.
 * `sync` brings caret, open state and composition into step, before and after a key is handled.
 */
#include "capture_window/capture_text_entry.hpp"

#include "annotation/editor/text_edit.hpp"
#include "capture_view/capture_output.hpp"

namespace brivanta::capture_window {

namespace {

text_input::TextEditTarget edit_target(capture_view::CaptureView& view, TextEntryClipboard clipboard) {
    text_input::TextEditTarget target;
    target.text = [&view]() -> std::optional<std::string> {
        if (!view.editing.editor().text_edit) return std::nullopt;
        return view.editing.editor().text_edit->object.text;
    };
    target.replace = [&view](std::size_t start, std::size_t end, std::string_view text) {
        annotation::editor_replace_edit_range(view.editing.writable_editor(), start, end, text);
    };
    // Finishing commits the edit as the finishing actions do; a refusal goes to the status line.
    target.finish = [&view] { capture_view::ensure_output_ready(view); };
    target.copy = std::move(clipboard.copy);
    target.paste = std::move(clipboard.paste);
    return target;
}

}  // namespace

// The bridge is built from `input_` and `caret_box_`, so both must stay declared before it.
CaptureTextEntry::CaptureTextEntry(capture_view::CaptureView& view, TextEntryClipboard clipboard)
    : view_(view),
      input_(std::make_shared<text_input::AnnotationTextInput>(edit_target(view, std::move(clipboard)))),
      bridge_(std::make_shared<text_input::AnnotationInputBridge>(input_, caret_box_, [&view](bool composing) {
          view.input_holds.set_composing(composing);
      })) {}

std::size_t CaptureTextEntry::caret() const {
    const auto [start, end] = input_->selection();
    // A reversed selection from 2 to 5 has its caret at 2.
    return input_->reversed() ? start : end;
}

bool CaptureTextEntry::key_down(const ui::KeyDownEvent& key) {
    if (!view_.editing.editor().text_edit) return false;
    // Takes over a caret the pointer has placed since, so the key acts there; the second call
    // picks up what the key changed.
    sync();
    const bool taken = input_->key_or_typed_text(key);
    sync();
    return taken;
}

void CaptureTextEntry::sync() {
    const bool open = view_.editing.editor().text_edit.has_value();
    if (open && !open_) input_->reset_text_input_composition();
    open_ = open;
    if (open && view_.pointer.text_caret().serial != caret_serial_) input_->select(view_.pointer.text_caret().anchor, view_.pointer.text_caret().caret);
    // Stored even with no edit open, so a placement already seen does not move the caret of a
    // later edit.
    caret_serial_ = view_.pointer.text_caret().serial;
    view_.input_holds.set_composing(open && input_->composing());
}

}  // namespace brivanta::capture_window

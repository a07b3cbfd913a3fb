#include "capture_window/capture_text_entry.hpp"

#include "annotation/editor/text_edit.hpp"
#include "capture_view/capture_output.hpp"

namespace brivanta::capture_window {

namespace {

text_input::TextEditTarget edit_target(capture_view::CaptureView& view) {
    text_input::TextEditTarget target;
    target.text = [&view]() -> std::optional<std::string> {
        if (!view.editor.text_edit) return std::nullopt;
        return view.editor.text_edit->object.text;
    };
    target.replace = [&view](std::size_t start, std::size_t end, std::string_view text) {
        annotation::editor_replace_edit_range(view.editor, start, end, text);
    };
    // Finishing commits the edit as the finishing actions do; a refusal goes to the status line.
    target.finish = [&view] { capture_view::ensure_output_ready(view); };
    return target;
}

}  // namespace

CaptureTextEntry::CaptureTextEntry(capture_view::CaptureView& view) : view_(view), input_(edit_target(view)) {}

bool CaptureTextEntry::key_down(const ui::KeyDownEvent& key) {
    if (!view_.editor.text_edit) return false;
    sync();
    bool taken = input_.text_edit_key_down(key);
    const auto& m = key.modifiers;
    if (!taken && !key.text.empty() && !m.control && !m.alt && !m.platform && !m.function) {
        input_.replace_text_in_range(std::nullopt, key.text);
        taken = true;
    }
    sync();
    return taken;
}

void CaptureTextEntry::sync() {
    const bool open = view_.editor.text_edit.has_value();
    if (open && !open_) input_.reset_text_input_composition();
    open_ = open;
    if (open && view_.text_caret.serial != caret_serial_) input_.select(view_.text_caret.anchor, view_.text_caret.caret);
    caret_serial_ = view_.text_caret.serial;
    view_.text_caret.composing = open && input_.composing();
}

}  // namespace brivanta::capture_window

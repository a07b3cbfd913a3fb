#include "capture_window/capture_text_entry.hpp"

#include "annotation/editor/text_edit.hpp"
#include "capture_view/capture_output.hpp"
#include "toolbar/utf16_offsets.hpp"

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

// The window's input method speaks UTF-16 ranges of the open edit's text; the annotation input
// keeps byte offsets. Every call leaves the view's composition flag as the input's.
class CompositionBridge final : public ui::TextInputHandler {
public:
    CompositionBridge(capture_view::CaptureView& view, std::shared_ptr<text_input::AnnotationTextInput> input,
                      std::shared_ptr<const std::optional<ui::Bounds>> caret_box)
        : view_(view), input_(std::move(input)), caret_box_(std::move(caret_box)) {}

    std::u16string text_for_range(ui::Utf16Range range) override { return input_->text_for_range(range); }
    std::optional<ui::Utf16Range> selected_range() override { return input_->selected_range(); }
    std::optional<ui::Utf16Range> marked_range() override { return input_->marked_range(); }
    void unmark_text() override {
        input_->unmark();
        noted();
    }
    void replace_text_in_range(std::optional<ui::Utf16Range> range, std::u16string_view text) override {
        if (!view_.editing.editor().text_edit) return;
        input_->replace_text_in_range(range, toolbar::to_utf8(text));
        noted();
    }
    void replace_and_mark_text_in_range(std::optional<ui::Utf16Range> range, std::u16string_view text,
                                        std::optional<ui::Utf16Range> selected) override {
        if (!view_.editing.editor().text_edit) return;
        input_->replace_and_mark_text_in_range(range, toolbar::to_utf8(text), selected);
        noted();
    }
    // The candidate window goes to the caret as the canvas last drew it.
    std::optional<ui::Bounds> bounds_for_range(ui::Utf16Range) override {
        if (!view_.editing.editor().text_edit) return std::nullopt;
        return *caret_box_;
    }
    std::optional<std::size_t> character_index_for_point(ui::Point) override { return std::nullopt; }
    std::size_t text_length() override {
        if (!view_.editing.editor().text_edit) return 0;
        const auto& text = view_.editing.editor().text_edit->object.text;
        return toolbar::byte_offset_to_utf16(text, text.size());
    }

private:
    void noted() { view_.input_holds.set_composing(view_.editing.editor().text_edit && input_->composing()); }

    capture_view::CaptureView& view_;
    std::shared_ptr<text_input::AnnotationTextInput> input_;
    std::shared_ptr<const std::optional<ui::Bounds>> caret_box_;
};

}  // namespace

CaptureTextEntry::CaptureTextEntry(capture_view::CaptureView& view, TextEntryClipboard clipboard)
    : view_(view),
      input_(std::make_shared<text_input::AnnotationTextInput>(edit_target(view, std::move(clipboard)))),
      bridge_(std::make_shared<CompositionBridge>(view, input_, caret_box_)) {}

std::size_t CaptureTextEntry::caret() const {
    const auto [start, end] = input_->selection();
    return input_->reversed() ? start : end;
}

bool CaptureTextEntry::key_down(const ui::KeyDownEvent& key) {
    if (!view_.editing.editor().text_edit) return false;
    sync();
    bool taken = input_->text_edit_key_down(key);
    const auto& m = key.modifiers;
    if (!taken && !key.text.empty() && !m.control && !m.alt && !m.platform && !m.function) {
        input_->replace_text_in_range(std::nullopt, key.text);
        taken = true;
    }
    sync();
    return taken;
}

void CaptureTextEntry::sync() {
    const bool open = view_.editing.editor().text_edit.has_value();
    if (open && !open_) input_->reset_text_input_composition();
    open_ = open;
    if (open && view_.pointer.text_caret().serial != caret_serial_) input_->select(view_.pointer.text_caret().anchor, view_.pointer.text_caret().caret);
    caret_serial_ = view_.pointer.text_caret().serial;
    view_.input_holds.set_composing(open && input_->composing());
}

}  // namespace brivanta::capture_window

#include "toolbar/watermark_input.hpp"

#include "annotation/editor/watermark_edit.hpp"
#include "annotation/document.hpp"
#include "toolbar/editor_property_row.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::toolbar {

namespace {

using annotation::Tool;

// The input exists for the Watermark tool, or a focused watermark, with at most one object
// selected.
bool watermark_shown(const annotation::AnnotationEditor& editor) {
    const auto request = property_bar_request(editor);
    return request.tool == Tool::Watermark && request.selection_count <= 1;
}

}  // namespace

WatermarkInput::WatermarkInput(annotation::AnnotationEditor& editor, std::function<void()> changed)
    : editor_(editor), changed_(std::move(changed)) {}

std::string WatermarkInput::base_text() const {
    if (!editor_.watermark.layer) return {};
    const auto* layer = annotation::document_find_object(editor_.document, *editor_.watermark.layer);
    return layer ? layer->text : std::string{};
}

bool WatermarkInput::identity_current() const {
    return annotation::watermark_input_identity(editor_.watermark) == identity_;
}

void WatermarkInput::close() {
    if (!field_) return;
    field_.reset();
    focused_ = false;
    release_focus_ = false;
    annotation::editor_close_watermark_input(editor_);
}

void WatermarkInput::sync(ui::Window& window) {
    if (!watermark_shown(editor_)) {
        if (field_ && field_->focus_handle().is_focused(window)) window.blur();
        close();
        return;
    }
    annotation::editor_resync_watermark_if_stale(editor_);
    // A selected watermark is the one the input edits.
    if (const auto* focused = annotation::editor_focused_object(editor_);
        focused && focused->tool == Tool::Watermark && editor_.selected && editor_.watermark.layer != editor_.selected)
        annotation::editor_sync_watermark_state(editor_, editor_.selected);
    if (release_focus_) {
        release_focus_ = false;
        if (field_ && field_->focus_handle().is_focused(window)) window.blur();
    }
    if (!field_) {
        field_ = TextField::create(new_watermark_text_field(base_text()), {});
        const std::weak_ptr<TextField> weak = field_;
        field_->set_controlled_listener([this, weak](const ControlledTextEvent& event) {
            // Only the field still open speaks for the input.
            if (weak.lock() == field_) report(event);
        });
        identity_ = annotation::watermark_input_identity(editor_.watermark);
        revision_ = editor_.document.revision;
        window.focus(field_->focus_handle());
        return;
    }
    // Another layer, an undo or a redo: the field shows the text the document holds now, unless
    // the user is composing over a text that the document still has.
    const bool retargeted = !identity_current();
    const bool document_moved = editor_.document.revision != revision_;
    if (retargeted || (document_moved && !field_->model().composing())) {
        if (field_->model().reported_text() != base_text()) field_->model().set_text(base_text());
        if (retargeted) annotation::editor_close_watermark_input(editor_);
    }
    identity_ = annotation::watermark_input_identity(editor_.watermark);
    revision_ = editor_.document.revision;
}

void WatermarkInput::report(const ControlledTextEvent& event) {
    using Kind = ControlledTextEvent::Kind;
    switch (event.kind) {
        case Kind::Edited:
            // A composition shows as the watermark's pending text; a finished edit drops it.
            if (identity_current()) annotation::editor_watermark_text_input(editor_, identity_, event.text, event.flag);
            break;
        case Kind::Committed:
            if (identity_current()) annotation::editor_watermark_submit(editor_, identity_, event.text);
            identity_ = annotation::watermark_input_identity(editor_.watermark);
            revision_ = editor_.document.revision;
            break;
        case Kind::Finished:
            // Enter keeps what was committed, Escape leaves it too (every edit was committed as
            // typed); either ends the input and hands the keys back to the canvas.
            annotation::editor_close_watermark_input(editor_);
            identity_ = annotation::watermark_input_identity(editor_.watermark);
            release_focus_ = true;
            break;
        case Kind::FocusChanged:
            focused_ = event.flag;
            if (!event.flag && identity_current())
                annotation::editor_watermark_text_input(editor_, identity_, {}, false);
            break;
    }
    if (changed_) changed_();
}

void WatermarkInput::clear(ui::Window& window) {
    sync(window);
    if (!field_) return;
    field_->model().set_text({});
    if (identity_current()) annotation::editor_watermark_submit(editor_, identity_, {});
    identity_ = annotation::watermark_input_identity(editor_.watermark);
    revision_ = editor_.document.revision;
    window.focus(field_->focus_handle());
    if (changed_) changed_();
}

std::optional<ui::Element> WatermarkInput::render(ui::Window& window, bool light) {
    if (!field_) return std::nullopt;
    return field_->render(window, "watermark-input", theme::palette_for(light), TextFieldBox::Compact);
}

}  // namespace brivanta::toolbar

#pragma once

#include <functional>
#include <memory>

#include "toolbar/text_field_model.hpp"
#include "ui/text_input.hpp"

// The input method's view of a text field: the UI layer's text-input contract on UTF-16 ranges,
// served from the field's model while the field is focused.
namespace brivanta::toolbar {

struct TextFieldInputHooks {
    // The window is active and the field focused.
    std::function<bool()> active;
    // Window rectangle of a byte range of the shown text; none before the field was painted.
    std::function<std::optional<ui::Bounds>(std::size_t start, std::size_t end)> bounds_for_bytes;
    // Byte offset of the text under a window point (0 before the field was painted).
    std::function<std::size_t(ui::Point)> index_for_point;
    // After every change: the owner redraws and reads the model's events.
    std::function<void()> changed;
};

class TextFieldInput final : public ui::TextInputHandler {
public:
    TextFieldInput(std::shared_ptr<TextFieldModel> model, TextFieldInputHooks hooks)
        : model_(std::move(model)), hooks_(std::move(hooks)) {}

    std::u16string text_for_range(ui::Utf16Range range) override;
    std::optional<ui::Utf16Range> selected_range() override { return model_->selected_range(); }
    std::optional<ui::Utf16Range> marked_range() override { return model_->marked_range(); }
    void unmark_text() override;
    void replace_text_in_range(std::optional<ui::Utf16Range> range, std::u16string_view text) override;
    void replace_and_mark_text_in_range(std::optional<ui::Utf16Range> range, std::u16string_view text,
                                        std::optional<ui::Utf16Range> selected) override;
    std::optional<ui::Bounds> bounds_for_range(ui::Utf16Range range) override;
    std::optional<std::size_t> character_index_for_point(ui::Point point) override;
    std::size_t text_length() override;

private:
    bool active() const { return hooks_.active && hooks_.active(); }
    void changed() const {
        if (hooks_.changed) hooks_.changed();
    }

    std::shared_ptr<TextFieldModel> model_;
    TextFieldInputHooks hooks_;
};

}  // namespace brivanta::toolbar

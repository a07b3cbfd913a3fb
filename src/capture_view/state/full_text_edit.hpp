#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "toolbar/text_field.hpp"

// The full-text editor of a shown recognition result: the multi-line field the user edits the
// recognised text in while it is open, and the text it left when it was collapsed with changes,
// which "Copy all" then copies and the next opening starts from. The result, its lines and its
// marks stay as recognised: the edit never moves the text layer off the image it was read from.
namespace brivanta::capture_view {

class FullTextEdit {
public:
    bool is_open() const { return field_ != nullptr; }
    // None while closed.
    const std::shared_ptr<toolbar::TextField>& field() const { return field_; }
    const std::optional<std::string>& edited_text() const { return edited_; }
    // What the editor opens with: the kept edit, else the recognised text.
    const std::string& opening_text(const std::string& recognised) const { return edited_ ? *edited_ : recognised; }

    // The editor takes the keyboard at its first frame.
    void open(std::shared_ptr<toolbar::TextField> field) {
        field_ = std::move(field);
        focus_pending_ = true;
    }
    // True once after an opening: the frame that draws the editor focuses it.
    bool take_focus_request() { return std::exchange(focus_pending_, false); }
    // Closes the editor, keeping its text when it differs from the recognised one.
    void collapse(const std::string& recognised) {
        if (!field_) return;
        const std::string& text = field_->model().text();
        if (text == recognised) edited_.reset();
        else edited_ = text;
        field_.reset();
        focus_pending_ = false;
    }

private:
    std::shared_ptr<toolbar::TextField> field_;
    std::optional<std::string> edited_;
    bool focus_pending_ = false;
};

}  // namespace brivanta::capture_view

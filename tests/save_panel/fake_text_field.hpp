#pragma once

// A plain stand-in for the UI kit's text field: holds text, a composing flag and an enabled
// flag; user edits are simulated with `type`, which emits "changed" as the real field does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "save_panel/text_field_port.hpp"
#include "ui/element.hpp"

namespace brivanta::save_panel::testing {

class FakeTextField : public TextFieldPort {
public:
    FakeTextField(TextFieldSpec spec, std::function<void(FieldEvent)> on_event)
        : text_(std::move(spec.initial_text)), placeholder_(std::move(spec.placeholder)),
          on_event_(std::move(on_event)) {}

    std::string text() const override { return text_; }
    void set_text(std::string_view text) override { text_ = text; }
    bool composing() const override { return composing_; }
    void set_enabled(bool enabled) override { enabled_ = enabled; }
    void insert_text(std::string_view text) override {
        text_.insert(caret_ > text_.size() ? text_.size() : caret_, text);
        caret_ += text.size();
        on_event_(FieldEvent::changed);
    }
    void move_caret_to_end() override { caret_ = text_.size(); }
    ui::FocusHandle focus_handle() const override { return focus_; }
    void set_tab_peers(std::vector<ui::FocusHandle> peers) override { peers_ = std::move(peers); }
    ui::Element render(ui::Window&) override {
        return ui::div().track_focus(focus_).h(ui::Length::px(28)).child(ui::text(text_.empty() ? placeholder_ : text_));
    }

    // The user typed: the whole text replaced, then "changed".
    void type(std::string text) {
        text_ = std::move(text);
        on_event_(FieldEvent::changed);
    }
    void press_enter() { on_event_(FieldEvent::submitted); }

    std::string text_;
    std::string placeholder_;
    std::function<void(FieldEvent)> on_event_;
    bool composing_ = false;
    bool enabled_ = true;
    std::size_t caret_ = 0;
    ui::FocusHandle focus_;
    std::vector<ui::FocusHandle> peers_;
};

// A factory that also keeps every field it made, in order.
struct FakeFieldFactory {
    std::shared_ptr<std::vector<std::shared_ptr<FakeTextField>>> made =
        std::make_shared<std::vector<std::shared_ptr<FakeTextField>>>();
    TextFieldFactory factory() const {
        return [made = made](TextFieldSpec spec, std::function<void(FieldEvent)> on_event) {
            auto field = std::make_shared<FakeTextField>(std::move(spec), std::move(on_event));
            made->push_back(field);
            return std::shared_ptr<TextFieldPort>(field);
        };
    }
};

}  // namespace brivanta::save_panel::testing

/*
 * Puts the toolbar's text field behind the port through which the save panel edits. The factory
 * creates a field, translates its events into the panel's events and returns an adapter that
 * forwards calls to the field's model. The adapters of one factory share a list of weak
 * references, through which a focus handle named by the panel is traced back to its field. Text
 * that is set goes in silently, while inserted text is announced as a change.
 */
#include "capture_window/save_panel_fields.hpp"

#include <string>
#include <utility>

#include "toolbar/text_field.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::capture_window {

namespace {

using Fields = std::vector<std::weak_ptr<toolbar::TextField>>;

// The adapter owns its field; the shared list and the Tab groups refer to it weakly, so neither
// keeps a dropped field alive.
class KitField final : public save_panel::TextFieldPort {
public:
    KitField(std::shared_ptr<toolbar::TextField> field, std::shared_ptr<Fields> made, std::string id, bool light,
             std::shared_ptr<std::function<void(save_panel::FieldEvent)>> on_event)
        : field_(std::move(field)), made_(std::move(made)), id_(std::move(id)), light_(light), on_event_(std::move(on_event)) {}

    std::string text() const override { return field_->model().text(); }
    void set_text(std::string_view text) override {
        field_->model().set_text(std::string(text));
        // Setting the text is no edit: whatever the model queued is dropped unannounced.
        (void)field_->model().take_events();
    }
    bool composing() const override { return field_->model().composing(); }
    void set_enabled(bool enabled) override { field_->model().set_enabled(enabled); }
    void insert_text(std::string_view text) override {
        field_->model().insert_text(text);
        (void)field_->model().take_events();
        // The model's own events were just discarded, so this call is what reports the insertion,
        // once. The test is needed because calling an empty std::function throws.
        if (*on_event_) (*on_event_)(save_panel::FieldEvent::changed);
    }
    void move_caret_to_end() override {
        // Equal start and end place a caret without selecting anything.
        const auto end = field_->model().text().size();
        field_->model().select_range(end, end);
    }
    ui::FocusHandle focus_handle() const override { return field_->focus_handle(); }
    void set_tab_peers(std::vector<ui::FocusHandle> peers) override {
        std::vector<std::weak_ptr<toolbar::TextField>> group;
        for (const auto& handle : peers) {
            // The group follows the order of the peers. A handle that matches no live field in the
            // list is skipped.
            for (const auto& weak : *made_) {
                const auto field = weak.lock();
                if (field && field->focus_handle() == handle) group.push_back(field);
            }
        }
        field_->set_tab_group(std::move(group));
    }
    ui::Element render(ui::Window& window) override {
        return field_->render(window, id_, theme::palette_for(light_));
    }

private:
    std::shared_ptr<toolbar::TextField> field_;
    std::shared_ptr<Fields> made_;
    std::string id_;
    bool light_;
    std::shared_ptr<std::function<void(save_panel::FieldEvent)>> on_event_;
};

}  // namespace

save_panel::TextFieldFactory save_panel_text_fields(bool light) {
    auto made = std::make_shared<Fields>();
    return [made, light](save_panel::TextFieldSpec spec, std::function<void(save_panel::FieldEvent)> on_event) {
        // The handler is shared because two places call it: the field's event callback below and
        // the adapter's insert_text.
        auto handler = std::make_shared<std::function<void(save_panel::FieldEvent)>>(std::move(on_event));
        toolbar::TextFieldOwner owner;
        owner.on_event = [handler](toolbar::TextFieldEvent event) {
            if (*handler)
                (*handler)(event == toolbar::TextFieldEvent::Submit ? save_panel::FieldEvent::submitted
                                                                    : save_panel::FieldEvent::changed);
        };
        auto field = toolbar::TextField::create(toolbar::TextFieldModel::plain(std::move(spec.initial_text),
                                                                               std::move(spec.placeholder)),
                                                std::move(owner));
        // Entries of fields that have gone are removed before the new one is added, so the list
        // does not grow with each field ever made.
        std::erase_if(*made, [](const auto& weak) { return weak.expired(); });
        made->push_back(field);
        // Each field needs an id of its own for its pointer capture.
        auto id = "save-panel-field-" + std::to_string(field->focus_handle().id());
        // The id had to be built before this line, as the field is moved away here.
        return std::make_shared<KitField>(std::move(field), made, std::move(id), light, std::move(handler));
    };
}

}  // namespace brivanta::capture_window

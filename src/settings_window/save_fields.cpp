/*
 * Keeps two text inputs and the page's working rules in step, in both directions. An input event
 * copies the text into the page, and each render first copies the page's values back where they
 * differ. An open composition holds back both the copying back and Enter's apply.
 */
#include "settings_window/save_fields.hpp"

namespace brivanta::settings_window {

SaveFields::SaveFields(SaveSettings& page) : page_(page) {
    // The inputs report to the page; they live exactly as long as these fields.
    const auto owner = [this](bool folder) {
        toolbar::TextFieldOwner result;
        // The callback keeps `this`, so the object must stay at its address while the inputs
        // exist.
        result.on_event = [this, folder](toolbar::TextFieldEvent event) {
            const auto& field = folder ? folder_ : template_;
            // Both members are null until create() returns, so an event raised earlier is dropped.
            if (!field) return;
            if (folder) page_.edit_folder(field->model().text());
            else page_.edit_template(field->model().text());
            // The text went to the page just above, so Enter applies what is now in the input.
            if (event == toolbar::TextFieldEvent::Submit) page_.apply(composing());
        };
        return result;
    };
    folder_ = toolbar::TextField::create(toolbar::TextFieldModel::form(page_.working().directory.string(), {}), owner(true));
    template_ = toolbar::TextField::create(toolbar::TextFieldModel::form(page_.working().filename_template, {}), owner(false));
}

bool SaveFields::composing() const { return folder_->model().composing() || template_->model().composing(); }

void SaveFields::show_working_values() {
    if (composing()) return;
    // After typing, the two are already equal, so the input is rewritten only when the page
    // changed the value itself.
    if (const auto folder = page_.working().directory.string(); folder_->model().text() != folder)
        folder_->model().set_text(folder);
    if (const auto& name = page_.working().filename_template; template_->model().text() != name)
        template_->model().set_text(name);
}

ui::Element SaveFields::folder(ui::Window& window, const WidgetContext& widgets) {
    show_working_values();
    return probed(folder_->render(window, "settings-save-directory", widgets.palette), "settings-save-directory", widgets);
}

ui::Element SaveFields::name_template(ui::Window& window, const WidgetContext& widgets) {
    show_working_values();
    return probed(template_->render(window, "settings-save-template", widgets.palette), "settings-save-template", widgets);
}

void SaveFields::insert_token(std::string_view token, ui::Window& window) {
    auto& model = template_->model();
    // Without focus, an empty selection at the end makes the token append: "shot" becomes
    // "shot{date}".
    if (!template_->focus_handle().is_focused(window)) model.select_range(model.text().size(), model.text().size());
    model.insert_text(token);
    // The page must hold the new text before the next render, because show_working_values()
    // overwrites an input that differs from it.
    page_.edit_template(model.text());
    window.focus(template_->focus_handle());
}

}  // namespace brivanta::settings_window

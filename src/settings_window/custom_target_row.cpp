/*
 * Keeps one text field alive between renders and turns its text into the draft's translation
 * target. open() fills the field from the working settings, row() draws it while open_ is true,
 * and both ways of saving end in save(). Enter reaches save() through submit_, which row() sets
 * again on each draw; the button carries its own callback. A successful save clears open_, so the
 * next draw yields no row.
 */
#include "settings_window/custom_target_row.hpp"

#include "settings/ui_language.hpp"
#include "settings_window/ime_guard.hpp"
#include "settings_window/translation_page_actions.hpp"
#include "ui/app.hpp"

namespace brivanta::settings_window {

using settings::pick_ui_text;

CustomTargetRow::CustomTargetRow(settings::SettingsPlaces places, std::function<settings::ChoiceEffects()> effects)
    : places_(std::move(places)), effects_(std::move(effects)) {
    auto model = toolbar::TextFieldModel::form("", {"例如：Bahasa Melayu、pl", "e.g. Bahasa Melayu, pl"});
    toolbar::TextFieldOwner owner;
    // The field calls back only while the row keeps it.
    owner.on_event = [this](toolbar::TextFieldEvent event) {
        if (event == toolbar::TextFieldEvent::Submit && submit_) submit_();
    };
    input_ = toolbar::TextField::create(std::move(model), std::move(owner));
}

bool CustomTargetRow::composing() const { return input_->model().composing(); }

void CustomTargetRow::open(const settings::Settings& working, ui::Window& window) {
    open_ = true;
    const auto typed = custom_target_text(working);
    input_->model().set_text(typed);
    // An empty selection at the end puts the caret after the stored text, ready to append.
    input_->model().select_range(typed.size(), typed.size());
    window.focus(input_->focus_handle());
}

// While an input method is still composing, only the status changes and nothing is saved. When
// save_custom_target returns false the row stays open with the typed text.
void CustomTargetRow::save(settings::SettingsDraft& draft, bool composing) {
    if (composing) {
        draft.status = ime_guard_text();
        return;
    }
    if (save_custom_target(draft, places_, input_->model().text(), effects_())) open_ = false;
}

std::optional<ui::Element> CustomTargetRow::row(ui::Window& window, settings::SettingsDraft& draft,
                                                const WidgetContext& widgets, std::function<bool()> page_composing,
                                                const ControlAction& changed) {
    if (!open_) return std::nullopt;
    // draft is held by reference and must outlive this callback. The window is held by handle and
    // looked up again after the save, so a window that has gone merely skips changed.
    submit_ = [this, &draft, changed, page_composing, handle = window.handle(), app = &window.app()] {
        save(draft, page_composing());
        if (auto* target = app->window(handle)) changed(*target);
    };
    auto line = tight(ui::div()).flex_row().items(ui::Align::center).gap(8)
                    .child(tight(probed(input_->render(window, "settings-translation-target-input", widgets.palette),
                                        "settings-translation-target-input", widgets))
                               .grow(1))
                    .child(action_button("settings-translation-target-save", std::string(pick_ui_text("保存", "Save")), true,
                                         widgets, [this, &draft, changed, page_composing](ui::Window& target) {
                                             save(draft, page_composing());
                                             changed(target);
                                         }));
    return tight(ui::div()).flex_col().gap(6).padding(ui::Edges::xy(16, 12))
        .child(std::move(line))
        .child(muted_text(std::string(pick_ui_text("回车保存；名称或代码会原样交给翻译模型。",
                                                   "Press Enter to save; the name or code is passed to the model as written.")),
                          widgets));
}

}  // namespace brivanta::settings_window

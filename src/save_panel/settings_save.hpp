#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "save/save_store.hpp"
#include "save_panel/quality_slider.hpp"
#include "save_panel/save_panel.hpp"
#include "save_panel/text_field_port.hpp"
#include "settings/preferences.hpp"

// The model behind the settings window's Save tab. Choices (format, PNG compression, date preset,
// a folder picked with Browse) are stored at once; typed text (folder, template) and the JPEG
// quality wait in the edited rules for Apply.
namespace brivanta::save_panel {

enum class SaveSettingsActionKind : std::uint8_t {
    apply,
    cancel_changes,
    defaults,
    browse,
    open_folder,
    choose_format,
    choose_png_compression,
    step_quality,
    choose_date_preset,
    insert_placeholder,
};

struct SaveSettingsAction {
    SaveSettingsAction(SaveSettingsActionKind action, int number = 0, std::string payload = {})
        : kind(action), value(number), text(std::move(payload)) {}

    SaveSettingsActionKind kind;
    // Format, compression or preset index; the quality step.
    int value = 0;
    // The placeholder text.
    std::string text;
};

struct SaveSettingsSetup {
    settings::SettingsPlaces places;
    TextFieldFactory make_field;
    FolderPicker pick_folder;
    // Opens a folder in the file manager; `platform::open_folder_in_file_manager` when not given.
    std::function<core::Result<void>(const std::filesystem::path&)> open_folder;
    std::function<bool(const ui::FocusHandle&)> is_focused;
    std::function<void(const ui::FocusHandle&)> focus;
    std::function<void()> redraw;
};

class SaveSettings : public std::enable_shared_from_this<SaveSettings> {
public:
    static std::shared_ptr<SaveSettings> create(SaveSettingsSetup setup);

    void handle_action(const SaveSettingsAction& action);

    const save::SaveRules& edited() const { return edited_; }
    const save::SaveRules& saved() const { return loaded_.rules; }
    const core::BilingualText& status() const { return status_; }
    // "保存规则有未应用的修改。" shows while this holds.
    bool has_unapplied_changes() const { return !(edited_ == loaded_.rules); }
    // The line under the format buttons: the WebP hint for WebP rules set elsewhere.
    core::BilingualText format_hint() const;
    TextFieldPort& folder_field() const { return *folder_; }
    TextFieldPort& template_field() const { return *template_; }
    QualitySlider& quality_slider() { return slider_; }

private:
    explicit SaveSettings(SaveSettingsSetup setup);
    void store_choice(const std::function<void(save::SaveRules&)>& set);
    void apply();
    void show_rules(const save::SaveRules& rules);
    void on_field_event(FieldEvent event);
    bool composing() const;
    void redraw();

    SaveSettingsSetup setup_;
    save::LoadedSaveFile loaded_;
    save::SaveRules edited_;
    core::BilingualText status_;
    std::shared_ptr<TextFieldPort> folder_;
    std::shared_ptr<TextFieldPort> template_;
    QualitySlider slider_;
};

}  // namespace brivanta::save_panel

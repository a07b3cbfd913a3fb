#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "save/local_date_time.hpp"
#include "save/save_panel_work.hpp"
#include "save_panel/element_points.hpp"
#include "save_panel/quality_slider.hpp"
#include "save_panel/text_field_port.hpp"
#include "settings/preferences.hpp"
#include "ui/input.hpp"

// The save panel: the view of the save window in which the user names, places and encodes the
// image and writes it. Its background work (estimate, thumbnail, submit checks, save, hand-back)
// is `save::SavePanelWork`; this class holds the fields, the slider and the user's actions.
namespace brivanta::save_panel {

enum class SavePanelActionKind : std::uint8_t {
    set_format,
    set_png_compression,
    step_quality,
    set_date_preset,
    insert_token,
    choose_recent_folder,
    browse,
    toggle_remember,
    submit,
    cancel,
    overwrite,
    keep_both,
    cancel_overwrite,
};

struct SavePanelAction {
    SavePanelAction(SavePanelActionKind action, int number = 0, std::string payload = {})
        : kind(action), value(number), text(std::move(payload)) {}

    SavePanelActionKind kind;
    // Format, compression or date preset index; the quality step (−1 or +1).
    int value = 0;
    // A token's text or a recent folder.
    std::string text;
};

// The system folder picker: one folder, with a prompt. Answers the folder, none when dismissed,
// or the picker's failure; `done` runs on the UI thread.
using FolderPicked = core::Result<std::optional<std::filesystem::path>>;
using FolderPicker =
    std::function<void(const core::BilingualText& prompt, std::function<void(FolderPicked)> done)>;

struct SavePanelSetup {
    settings::SettingsPlaces places;
    std::shared_ptr<const image::BgraImage> image;
    std::optional<std::filesystem::path> source_path;
    std::function<void(std::optional<save::SaveOutcome>)> on_finish;
    TextFieldFactory make_field;
    FolderPicker pick_folder;
    save::BackgroundRunner background;
    save::UiPoster post;
    std::function<void()> redraw;
    std::function<void()> close_window;
    std::function<save::LocalDateTime()> clock = save::current_local_time;
};

class SavePanel : public std::enable_shared_from_this<SavePanel> {
public:
    enum class Field : std::uint8_t { name, folder, name_template, date_format };

    // Loads save.json, renders the first name and starts the first encoding and the thumbnail.
    static std::shared_ptr<SavePanel> create(SavePanelSetup setup);

    void handle_action(const SavePanelAction& action);
    // Key-down on the panel's root; true when the key was swallowed.
    bool handle_key(const ui::KeyDownEvent& key);
    // The window's close request: false while saving.
    bool request_close() { return work_->request_close(); }

    const save::SavePanelWork& work() const { return *work_; }
    const save::SaveRules& rules() const { return work_->rules(); }
    const std::vector<std::filesystem::path>& recent_directories() const { return recent_; }
    bool remember() const { return work_->remember(); }
    bool name_edited_by_hand() const { return name_edited_by_hand_; }
    const std::shared_ptr<const image::BgraImage>& image() const { return setup_.image; }
    TextFieldPort& field(Field which) const { return *fields_[static_cast<std::size_t>(which)]; }
    QualitySlider& quality_slider() { return slider_; }
    const ui::FocusHandle& focus_handle() const { return focus_; }
    const SharedElementPoints& element_points() const { return points_; }

private:
    explicit SavePanel(SavePanelSetup setup);
    void on_field_event(Field field, FieldEvent event);
    void on_quality(std::uint8_t value);
    void sync_rules_from_fields();
    void refresh_name();
    void submit();
    void set_folder(const std::filesystem::path& folder);
    void withdraw_prompt();
    void redraw();

    SavePanelSetup setup_;
    std::shared_ptr<save::SavePanelWork> work_;
    std::vector<std::filesystem::path> recent_;
    save::LocalDateTime capture_time_;
    std::vector<std::shared_ptr<TextFieldPort>> fields_;
    QualitySlider slider_;
    ui::FocusHandle focus_;
    SharedElementPoints points_ = std::make_shared<ElementPoints>();
    bool name_edited_by_hand_ = false;
    bool fields_enabled_ = true;
};

}  // namespace brivanta::save_panel

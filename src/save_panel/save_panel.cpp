/*
 * Holds the panel's editing state and turns user input into calls on the background work. Clicks
 * enter through `handle_action`, keys through `handle_key`, and field or slider changes through
 * listeners that `create` attaches. The save rules live in `work_`, while the fields and the
 * slider show the same settings, so a change on one side is copied to the other. The file name
 * follows the template until it is edited by hand. Construction has two stages: the constructor
 * builds the work, then `create` adds what needs a weak pointer to the panel.
 */
#include "save_panel/save_panel.hpp"

#include <algorithm>
#include <utility>

#include "core/display_text.hpp"
#include "save/save_options.hpp"
#include "save/save_store.hpp"
#include "save_panel/save_panel_texts.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::save_panel {
namespace {

// The index is the number carried by a format button's action. Anything other than 1 or 2 becomes
// PNG, so a WebP format can't be chosen through this path.
image::ImageFormat format_at(int index) {
    switch (index) {
    case 1:
        return image::ImageFormat::Jpeg;
    case 2:
        return image::ImageFormat::Bmp;
    default:
        return image::ImageFormat::Png;
    }
}

std::string folder_text(const std::filesystem::path& folder) { return core::display_text(folder.native()); }

}  // namespace

std::shared_ptr<SavePanel> SavePanel::create(SavePanelSetup setup) {
    auto panel = std::shared_ptr<SavePanel>(new SavePanel(std::move(setup)));
    // Listeners stored in the panel's own fields and slider hold it weakly; a strong pointer would
    // form a cycle and the panel would never be freed.
    std::weak_ptr<SavePanel> weak = panel;
    // The rows must stay in the order of the `Field` enumerators: the fields are appended in this
    // order and `field()` indexes them by enumerator value.
    const std::array<std::pair<Field, TextFieldSpec>, 4> specs{{
        {Field::name, {"", std::string(settings::pick_ui_text("文件名", "File name"))}},
        {Field::folder, {folder_text(panel->rules().directory), std::string(settings::pick_ui_text("保存目录", "Save folder"))}},
        {Field::name_template, {panel->rules().filename_template, save::default_file_name_template()}},
        {Field::date_format, {panel->rules().date_format, "yyyyMMdd"}},
    }};
    const auto& image = *panel->setup_.image;
    auto name = save::render_file_name_template(panel->rules(), image.width, image.height, panel->capture_time_);
    for (auto [which, spec] : specs) {
        // The first name falls back to a fixed word when the template can't be rendered; later
        // failures are shown as a status by `refresh_name`.
        if (which == Field::name) spec.initial_text = name ? *name : std::string(settings::pick_ui_text("截图", "Screenshot"));
        panel->fields_.push_back(panel->setup_.make_field(std::move(spec), [weak, which](FieldEvent event) {
            if (auto self = weak.lock()) self->on_field_event(which, event);
        }));
    }
    // Needs a second pass, since a field can learn its tab peers only after all four exist.
    std::vector<ui::FocusHandle> peers;
    for (const auto& field : panel->fields_) peers.push_back(field->focus_handle());
    for (const auto& field : panel->fields_) field->set_tab_peers(peers);
    panel->slider_.set_guard_list(panel->fields_);
    panel->slider_.on_change([weak](std::uint8_t value) {
        if (auto self = weak.lock()) self->on_quality(value);
    });
    panel->slider_.on_redraw([weak] {
        if (auto self = weak.lock()) self->redraw();
    });
    return panel;
}

SavePanel::SavePanel(SavePanelSetup setup) : setup_(std::move(setup)), slider_(90) {
    auto loaded = save::load_save_file(setup_.places);
    recent_ = loaded.recent_folders;
    // The most recent folder takes precedence over the directory in the loaded rules. This has to
    // happen before the rules are copied into the work below.
    if (!recent_.empty()) loaded.rules.directory = recent_.front();
    // Read once and reused by each rendering of the name, so time placeholders don't shift while
    // the user edits.
    capture_time_ = setup_.clock();
    slider_.set_value(loaded.rules.encoding.jpeg_quality);

    save::SavePanelWork::Setup work;
    work.places = setup_.places;
    work.image = setup_.image;
    work.source_path = setup_.source_path;
    work.rules = loaded.rules;
    work.baseline = loaded.baseline;
    work.background = setup_.background;
    work.post = setup_.post;
    // A saved image closes the window once the host has its outcome; a cancel closes it itself.
    work.on_finish = [on_finish = std::move(setup_.on_finish),
                      close = setup_.close_window](std::optional<save::SaveOutcome> outcome) {
        const bool saved = outcome.has_value();
        if (on_finish) on_finish(std::move(outcome));
        if (saved && close) close();
    };
    work.redraw = [this] { redraw(); };
    work_ = save::SavePanelWork::create(std::move(work));
    work_->remember() = true;
}

void SavePanel::redraw() {
    // While saving, the fields and the slider take no input.
    if (work_ && work_->fields_enabled() != fields_enabled_) {
        // Stored before the slider is switched: the slider's redraw calls back into this method,
        // which must then find the states equal and go on to the host's redraw instead of
        // recursing.
        fields_enabled_ = work_->fields_enabled();
        for (const auto& field : fields_) field->set_enabled(fields_enabled_);
        slider_.set_enabled(fields_enabled_);
        return;  // the slider's change redraws
    }
    if (setup_.redraw) setup_.redraw();
}

void SavePanel::withdraw_prompt() {
    // An overwrite prompt belongs to the file it was raised for, so changing the name or folder
    // drops it together with its message.
    work_->drop_pending_overwrite();
    work_->set_status({});
}

void SavePanel::set_folder(const std::filesystem::path& folder) {
    work_->rules().directory = folder;
    field(Field::folder).set_text(folder_text(folder));
    withdraw_prompt();
}

// Copies all three texts whichever field changed. The file name is not among them; `submit` reads
// it from its field.
void SavePanel::sync_rules_from_fields() {
    auto& rules = work_->rules();
    rules.directory = field(Field::folder).text();
    rules.filename_template = field(Field::name_template).text();
    rules.date_format = field(Field::date_format).text();
}

void SavePanel::refresh_name() {
    if (name_edited_by_hand_) return;
    const auto& image = *setup_.image;
    auto name = save::render_file_name_template(rules(), image.width, image.height, capture_time_);
    if (name) field(Field::name).set_text(*name);
    else work_->set_status(name.error().message());
}

// Takes the texts as they stand in the fields. The composition flag goes along because Ctrl+S and
// a field's submit event arrive here without the check in `handle_action`.
void SavePanel::submit() {
    work_->submit({field(Field::folder).text(), field(Field::name_template).text(), field(Field::date_format).text(),
                   field(Field::name).text(), any_composing(fields_)});
}

void SavePanel::handle_action(const SavePanelAction& action) {
    using Kind = SavePanelActionKind;
    if (work_->saving()) return;
    // The two cancelling actions use no field text, so an open composition doesn't hold them back.
    if (any_composing(fields_) && action.kind != Kind::cancel && action.kind != Kind::cancel_overwrite) {
        work_->set_status(ime_first_text());
        return;
    }
    auto& encoding = work_->rules().encoding;
    switch (action.kind) {
    case Kind::set_format:
        if (format_at(action.value) == encoding.format) return;
        encoding.format = format_at(action.value);
        work_->restart_estimate();
        break;
    case Kind::set_png_compression: {
        // The number is cast straight to the enum, so it is clamped to 0–2 first; 7 would select
        // level 2.
        const auto compression = static_cast<image::PngCompression>(std::clamp(action.value, 0, 2));
        if (compression == encoding.png_compression) return;
        encoding.png_compression = compression;
        work_->restart_estimate();
        break;
    }
    case Kind::step_quality:
        // Goes through the slider, whose listener writes the rules, so the two stay equal. At 100
        // a +1 step is clamped to 100 and changes nothing.
        slider_.set_value_by_user(std::clamp(encoding.jpeg_quality + action.value, 1, 100));
        break;
    case Kind::set_date_preset: {
        // The clamp turns 9 into 5; `at` throws if the table ever holds fewer than six presets.
        const auto preset = std::string(save::kDatePresets.at(static_cast<std::size_t>(std::clamp(action.value, 0, 5))));
        work_->rules().date_format = preset;
        field(Field::date_format).set_text(preset);
        // Must come before `refresh_name`: withdrawing clears the status, which would erase an
        // error the refresh has just set.
        withdraw_prompt();
        refresh_name();
        break;
    }
    case Kind::insert_token:
        // The template field's change event refreshes the name.
        field(Field::name_template).insert_text(action.text);
        break;
    case Kind::choose_recent_folder:
        set_folder(action.text);
        break;
    case Kind::browse: {
        if (!setup_.pick_folder) return;
        std::weak_ptr<SavePanel> weak = weak_from_this();
        // The answer may arrive after the panel is gone, hence the weak pointer. It has three
        // outcomes: an error becomes the status, an empty optional means dismissed and changes
        // nothing, and a path becomes the folder.
        setup_.pick_folder({"选择保存目录", "Choose a save folder"}, [weak](FolderPicked picked) {
            auto self = weak.lock();
            if (!self) return;
            if (!picked) self->work_->set_status(picked.error().message());
            else if (*picked) self->set_folder(**picked);
            self->redraw();
        });
        break;
    }
    case Kind::toggle_remember:
        work_->remember() = !work_->remember();
        break;
    case Kind::submit:
        submit();
        break;
    case Kind::cancel:
        // The work is cancelled before the window is asked to close.
        work_->cancel();
        if (setup_.close_window) setup_.close_window();
        break;
    case Kind::overwrite:
        work_->replace_existing();
        break;
    case Kind::keep_both:
        work_->keep_both();
        break;
    case Kind::cancel_overwrite:
        withdraw_prompt();
        break;
    }
    redraw();
}

bool SavePanel::handle_key(const ui::KeyDownEvent& key) {
    // Swallows each key while saving, so neither Escape nor Ctrl+S can act on a save in progress.
    if (work_->saving()) return true;
    if (key.key == "escape" && key.modifiers == ui::Modifiers{} && !any_composing(fields_)) {
        // A repeat is swallowed without acting: holding Escape closes the overwrite prompt but
        // doesn't go on to cancel the panel.
        if (!key.is_repeat) {
            handle_action({work_->pending_overwrite() ? SavePanelActionKind::cancel_overwrite
                                                      : SavePanelActionKind::cancel});
        }
        return true;
    }
    if (key.key == "s" && key.modifiers.control) {
        submit();
        redraw();
        return true;
    }
    return false;
}

void SavePanel::on_field_event(Field which, FieldEvent event) {
    if (event == FieldEvent::submitted) {
        submit();
        redraw();
        return;
    }
    // Set on a change event from the name field; from then on template and date changes leave the
    // name untouched.
    if (which == Field::name) name_edited_by_hand_ = true;
    sync_rules_from_fields();
    withdraw_prompt();
    if (which == Field::name_template || which == Field::date_format) refresh_name();
    redraw();
}

void SavePanel::on_quality(std::uint8_t value) {
    if (work_->saving()) return;
    work_->rules().encoding.jpeg_quality = value;
    work_->drop_pending_overwrite();
    // The other formats don't use the JPEG quality, so their estimate stays valid and isn't
    // restarted.
    if (work_->rules().encoding.format == image::ImageFormat::Jpeg) work_->restart_estimate();
    redraw();
}

}  // namespace brivanta::save_panel

/*
 * Keeps two copies of the save rules, the stored ones and the ones being edited, and moves values
 * between them, the input controls and the save file. Button actions enter through handle_action,
 * while field events and slider callbacks update the edited copy directly. A single choice goes
 * through store_choice into both copies and the file; Apply validates the whole edited copy before
 * it replaces the stored one. When writing fails, both paths put the stored copy back as it was.
 */
#include "save_panel/settings_save.hpp"

#include <algorithm>

#include "core/display_text.hpp"
#include "platform/file_manager.hpp"
#include "save/save_options.hpp"
#include "save_panel/save_panel_texts.hpp"

namespace brivanta::save_panel {
namespace {

using Kind = SaveSettingsActionKind;

core::BilingualText not_saved(const core::Error& error) {
    return {"设置未保存，请重试：" + error.message().zh, "Settings not saved, please retry: " + error.message().en};
}

std::string folder_text(const std::filesystem::path& folder) { return core::display_text(folder.native()); }

}  // namespace

// The callbacks hold weak pointers because the model owns the fields and the slider they are given
// to; shared ones could form a cycle that keeps the model alive. The fields are made here, not in
// the constructor, since a weak pointer needs a shared_ptr that already owns the model.
std::shared_ptr<SaveSettings> SaveSettings::create(SaveSettingsSetup setup) {
    auto model = std::shared_ptr<SaveSettings>(new SaveSettings(std::move(setup)));
    std::weak_ptr<SaveSettings> weak = model;
    auto on_event = [weak](FieldEvent event) {
        if (auto self = weak.lock()) self->on_field_event(event);
    };
    model->folder_ = model->setup_.make_field({folder_text(model->edited_.directory), ""}, on_event);
    model->template_ =
        model->setup_.make_field({model->edited_.filename_template, save::default_file_name_template()}, on_event);
    model->slider_.on_change([weak](std::uint8_t value) {
        if (auto self = weak.lock()) self->edited_.encoding.jpeg_quality = value;
    });
    model->slider_.on_redraw([weak] {
        if (auto self = weak.lock()) self->redraw();
    });
    return model;
}

// Members initialize in declaration order: loaded_ reads setup_.places, then edited_ and slider_
// read loaded_, so reordering them in the class would read unconstructed members.
SaveSettings::SaveSettings(SaveSettingsSetup setup)
    : setup_(std::move(setup)), loaded_(save::load_save_file(setup_.places)), edited_(loaded_.rules),
      slider_(loaded_.rules.encoding.jpeg_quality) {
    if (!setup_.open_folder) setup_.open_folder = platform::open_folder_in_file_manager;
}

void SaveSettings::redraw() {
    if (setup_.redraw) setup_.redraw();
}

bool SaveSettings::composing() const { return folder_->composing() || template_->composing(); }

core::BilingualText SaveSettings::format_hint() const {
    if (is_webp(edited_.encoding.format)) return {"WebP 无损并保留透明。", "WebP is lossless and keeps transparency."};
    return {"PNG 无损；JPEG 文件更小；BMP 不压缩。", "PNG is lossless; JPEG is smaller; BMP is uncompressed."};
}

// On a failed write only loaded_ is rolled back. edited_ keeps the choice, so a differing value
// counts as unapplied and Apply can try it again.
void SaveSettings::store_choice(const std::function<void(save::SaveRules&)>& set) {
    set(edited_);
    const save::SaveRules before = loaded_.rules;
    // Only this value goes to the saved rules; other pending edits stay pending.
    set(loaded_.rules);
    if (auto stored = save::store_save_file(setup_.places, loaded_); !stored) {
        loaded_.rules = before;
        status_ = not_saved(stored.error());
        return;
    }
    status_ = {"已保存。", "Saved."};
}

// Rules that fail validation stay in edited_ for the user to correct, and neither loaded_ nor the
// file changes.
void SaveSettings::apply() {
    edited_.directory = folder_->text();
    edited_.filename_template = template_->text();
    if (auto valid = save::validate_save_rules(edited_); !valid) {
        status_ = valid.error().message();
        return;
    }
    const save::SaveRules before = loaded_.rules;
    loaded_.rules = edited_;
    if (auto stored = save::store_save_file(setup_.places, loaded_); !stored) {
        loaded_.rules = before;
        status_ = not_saved(stored.error());
        return;
    }
    status_ = {"保存规则已更新，下一次保存和快速保存使用这些设置。", "Save rules updated; the next save and quick save use them."};
}

// Leaves loaded_ alone, so filled-in defaults stay pending until Apply.
void SaveSettings::show_rules(const save::SaveRules& rules) {
    edited_ = rules;
    folder_->set_text(folder_text(rules.directory));
    template_->set_text(rules.filename_template);
    slider_.set_value(rules.encoding.jpeg_quality);
}

// While either field is composing, every action is refused, even Cancel, since many of them read
// or replace field text.
void SaveSettings::handle_action(const SaveSettingsAction& action) {
    if (composing()) {
        status_ = ime_first_text();
        redraw();
        return;
    }
    switch (action.kind) {
    case Kind::apply:
        apply();
        break;
    case Kind::cancel_changes:
        show_rules(loaded_.rules);
        status_ = {"已取消修改，保留已保存的保存规则。", "Changes canceled; the saved rules are kept."};
        break;
    case Kind::defaults:
        show_rules(save::default_save_rules(setup_.places));
        status_ = {"已填入默认值，点击“应用”后生效。", "Defaults filled in; click Apply to use them."};
        break;
    case Kind::browse: {
        // Returns without the final redraw; the callback redraws once the picker answers. A
        // cancelled pick carries no folder and changes neither rules nor status.
        if (!setup_.pick_folder) return;
        std::weak_ptr<SaveSettings> weak = weak_from_this();
        setup_.pick_folder({"选择默认保存目录", "Choose the default save folder"}, [weak](FolderPicked picked) {
            auto self = weak.lock();
            if (!self) return;
            if (!picked) self->status_ = picked.error().message();
            else if (*picked) {
                const std::filesystem::path folder = **picked;
                self->folder_->set_text(folder_text(folder));
                self->store_choice([&folder](save::SaveRules& rules) { rules.directory = folder; });
            }
            self->redraw();
        });
        return;
    }
    case Kind::open_folder: {
        std::error_code error;
        // Opens the stored folder, not one typed but unapplied. With an error code, is_directory
        // returns false on failure instead of throwing, so an unreadable path gets the same
        // message as a missing one.
        const auto& folder = loaded_.rules.directory;
        if (!std::filesystem::is_directory(folder, error)) {
            status_ = {"保存目录还不存在，第一次保存时会自动创建。", "The save folder doesn't exist yet; it is created on the first save."};
        } else if (auto opened = setup_.open_folder(folder); !opened) {
            status_ = opened.error().message();
        }
        break;
    }
    case Kind::choose_format: {
        // Clamping comes before the cast, so 7 becomes 2 and -1 becomes 0.
        const auto format = static_cast<image::ImageFormat>(std::clamp(action.value, 0, 2));
        store_choice([format](save::SaveRules& rules) { rules.encoding.format = format; });
        break;
    }
    case Kind::choose_png_compression: {
        const auto compression = static_cast<image::PngCompression>(std::clamp(action.value, 0, 2));
        store_choice([compression](save::SaveRules& rules) { rules.encoding.png_compression = compression; });
        break;
    }
    case Kind::step_quality:
        // Quality 95 with a step of 10 gives 105, clamped to 100. edited_ is not written here; the
        // slider's on_change callback does that.
        slider_.set_value_by_user(std::clamp(edited_.encoding.jpeg_quality + action.value, 1, 100));
        break;
    case Kind::choose_date_preset: {
        const std::string preset(save::kDatePresets.at(static_cast<std::size_t>(std::clamp(action.value, 0, 5))));
        store_choice([&preset](save::SaveRules& rules) { rules.date_format = preset; });
        break;
    }
    case Kind::insert_placeholder: {
        const auto handle = template_->focus_handle();
        // Without focus, the placeholder goes at the end of the template; with focus, it goes at
        // the caret and replaces any selection.
        if (!setup_.is_focused || !setup_.is_focused(handle)) template_->move_caret_to_end();
        template_->insert_text(action.text);
        if (setup_.focus) setup_.focus(handle);
        break;
    }
    }
    redraw();
}

void SaveSettings::on_field_event(FieldEvent event) {
    if (event == FieldEvent::submitted) {
        // Enter applies directly; an unfinished composition makes it do nothing.
        if (!composing()) apply();
    } else {
        // Copies both texts whichever field changed, and clears the status left by an earlier
        // action.
        edited_.directory = folder_->text();
        edited_.filename_template = template_->text();
        status_ = {};
    }
    redraw();
}

}  // namespace brivanta::save_panel

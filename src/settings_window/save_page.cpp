/*
 * Holds two copies of the save rules, the stored one and the one being edited, and moves values
 * between them. Edits touch only the working copy until apply() validates it and writes it out;
 * choices go through store_choice(), which changes both copies and writes at once. A failed write
 * puts the stored copy back, so it keeps matching the last successful load or store. Each outcome
 * leaves its text in the status for the page to show.
 */
#include "settings_window/save_page.hpp"

#include <algorithm>

#include "settings/ui_language.hpp"
#include "settings_window/ime_guard.hpp"

namespace brivanta::settings_window {
namespace {

core::BilingualText not_saved(const core::Error& error) {
    return {"设置未保存，请重试：" + error.message().zh, "Settings not saved, please retry: " + error.message().en};
}

bool same_rules(const save::SaveRules& a, const save::SaveRules& b) {
    // Folders are compared by spelling without touching the disk: "/a/./b" equals "/a/b", but
    // "/a/b/" with its final slash does not.
    return a.directory.lexically_normal() == b.directory.lexically_normal() && a.filename_template == b.filename_template &&
           a.date_format == b.date_format && a.encoding.format == b.encoding.format &&
           a.encoding.jpeg_quality == b.encoding.jpeg_quality && a.encoding.png_compression == b.encoding.png_compression &&
           a.encoding.webp_quality == b.encoding.webp_quality;
}

}  // namespace

// Initialization follows the declaration order in the class: the file is loaded from the places,
// then the working copy is taken from the file. Reordering those members would read unset ones.
SaveSettings::SaveSettings(settings::SettingsPlaces places)
    : places_(std::move(places)), file_(save::load_save_file(places_)), working_(file_.rules) {}

bool SaveSettings::has_unapplied_changes() const { return !same_rules(working_, file_.rules); }

bool SaveSettings::equals_defaults() const { return same_rules(working_, save::default_save_rules(places_)); }

void SaveSettings::edit_folder(std::string_view text) {
    // The text is taken as typed, even when unusable; apply() is where it gets validated.
    working_.directory = std::filesystem::path(std::string(text));
    status_.reset();
}

void SaveSettings::edit_template(std::string_view text) {
    working_.filename_template = std::string(text);
    status_.reset();
}

void SaveSettings::insert_token(std::string_view token) { edit_template(working_.filename_template + std::string(token)); }

void SaveSettings::step_jpeg_quality(int step) {
    // The sum is made in int so that it can leave the range before the clamp: 100 + 1 gives 101
    // and returns to 100, 1 - 1 gives 0 and rises to 1.
    const int value = std::clamp(static_cast<int>(working_.encoding.jpeg_quality) + step, 1, 100);
    working_.encoding.jpeg_quality = static_cast<std::uint8_t>(value);
    status_.reset();
}

void SaveSettings::apply(bool composing) {
    if (composing) return;
    // Invalid rules stop here with both copies unchanged, so the user can correct the text and
    // apply again.
    if (auto valid = save::validate_save_rules(working_); !valid) {
        status_ = valid.error().message();
        return;
    }
    const save::SaveRules before = file_.rules;
    file_.rules = working_;
    if (auto stored = save::store_save_file(places_, file_); !stored) {
        // Without this, has_unapplied_changes() would report nothing to apply although the write
        // failed.
        file_.rules = before;
        status_ = not_saved(stored.error());
        return;
    }
    status_ = core::BilingualText{"保存规则已更新，下一次保存和快速保存使用这些设置。",
                                  "Save rules updated; the next save and quick save use them."};
}

void SaveSettings::refuse_while_composing() { status_ = ime_guard_text(); }

void SaveSettings::cancel() {
    working_ = file_.rules;
    status_ = core::BilingualText{"已取消修改，保留已保存的保存规则。", "Changes canceled; the saved rules are kept."};
}

void SaveSettings::restore_defaults() {
    // Only the working copy changes, so cancel() can still bring the saved rules back.
    working_ = save::default_save_rules(places_);
    status_ = core::BilingualText{"已填入默认值，点击“应用”后生效。", "Defaults filled in; click Apply to use them."};
}

// The choice goes into both copies, so typing that waits for Apply stays unapplied.
template <class Change>
void SaveSettings::store_choice(const Change& change) {
    // If the write fails, the working copy keeps the choice while the stored one is rolled back.
    // The two then differ, so the choice counts as unapplied and apply() can try it again.
    change(working_);
    const save::SaveRules before = file_.rules;
    change(file_.rules);
    if (auto stored = save::store_save_file(places_, file_); !stored) {
        file_.rules = before;
        status_ = not_saved(stored.error());
        return;
    }
    status_ = core::BilingualText{"已保存。", "Saved."};
}

void SaveSettings::choose_folder(const std::filesystem::path& folder) {
    store_choice([&folder](save::SaveRules& rules) { rules.directory = folder; });
}

void SaveSettings::open_saved_folder(const std::function<core::Result<void>(const std::filesystem::path&)>& open) {
    std::error_code error;
    // The error_code overload does not throw; a path that is missing, unreadable or not a folder
    // gives false.
    if (!std::filesystem::is_directory(file_.rules.directory, error)) {
        status_ = core::BilingualText{"保存目录还不存在，第一次保存时会自动创建。",
                                      "The save folder doesn't exist yet; it is created on the first save."};
        return;
    }
    if (auto opened = open(file_.rules.directory); !opened) status_ = opened.error().message();
}

void SaveSettings::set_format(image::ImageFormat format) {
    store_choice([format](save::SaveRules& rules) { rules.encoding.format = format; });
}

void SaveSettings::set_png_compression(image::PngCompression compression) {
    store_choice([compression](save::SaveRules& rules) { rules.encoding.png_compression = compression; });
}

void SaveSettings::set_date_format(std::size_t preset) {
    if (preset >= save::kDatePresets.size()) return;
    store_choice([preset](save::SaveRules& rules) { rules.date_format = std::string(save::kDatePresets[preset]); });
}

core::Result<std::string> SaveSettings::preview() const {
    // A fixed moment keeps the preview steady between draws, so it changes only with the rules or
    // the interface language.
    const save::LocalDateTime sample{2026, 9, 4, 15, 30, 22, 123};
    BRIVANTA_TRY(auto name, save::render_file_name_template(working_, 1920, 1080, sample));
    return std::string(settings::pick_ui_text("示例：", "Example: ")) + name;
}

}  // namespace brivanta::settings_window

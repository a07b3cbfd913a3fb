#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "save/save_store.hpp"

// The Save tab's model: the rules as stored and the working copy the page shows. Choices made with
// buttons and chips are stored at once; typed text and the JPEG quality wait for Apply and can be
// cancelled. Every store merges only the fields this page changed into save.json as it is then.
namespace brivanta::settings_window {

class SaveSettings {
public:
    explicit SaveSettings(settings::SettingsPlaces places);

    const save::SaveRules& working() const { return working_; }
    const save::SaveRules& saved() const { return file_.rules; }
    const std::optional<core::BilingualText>& status() const { return status_; }
    bool has_unapplied_changes() const;
    bool equals_defaults() const;

    // Typing in the folder and template fields.
    void edit_folder(std::string_view text);
    void edit_template(std::string_view text);
    // "{date}", "{time}", "{width}" or "{height}" at the end of the template.
    void insert_token(std::string_view token);
    // One step of the quality buttons, kept within 1-100.
    void step_jpeg_quality(int step);

    // Nothing while `composing` (an input of the page holds an open input-method composition).
    void apply(bool composing = false);
    // An action asked for while an input holds an open composition: only the status says so.
    void refuse_while_composing();
    void cancel();
    void restore_defaults();

    // A folder chosen with Browse…: the working copy and the saved rules take it, stored at once
    // like a choice.
    void choose_folder(const std::filesystem::path& folder);
    // Opens the saved folder, not the one being typed, with `open`; a folder not made yet is
    // only reported.
    void open_saved_folder(const std::function<core::Result<void>(const std::filesystem::path&)>& open);

    void set_format(image::ImageFormat format);
    void set_png_compression(image::PngCompression compression);
    // One of `save::kDatePresets` by index; any other index is ignored.
    void set_date_format(std::size_t preset);

    // The working copy's name for a 1920 × 1080 image taken at 2026-09-04 15:30:22.123, with the
    // caption of the preview line, or the reason the template does not make a name.
    core::Result<std::string> preview() const;

private:
    template <class Change>
    void store_choice(const Change& change);

    settings::SettingsPlaces places_;
    save::LoadedSaveFile file_;
    save::SaveRules working_;
    std::optional<core::BilingualText> status_;
};

}  // namespace brivanta::settings_window

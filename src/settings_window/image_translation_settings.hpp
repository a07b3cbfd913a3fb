#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "settings/immediate_choices.hpp"
#include "settings/preferences.hpp"
#include "translate/profile_commit.hpp"

// The image-translation part of the Translation tab: the engine and the Baidu credentials as
// typed, applied together or reverted, and the link that restores the tab's defaults. Every
// action starts from the settings file as it is now and reports in the window's status line.
namespace brivanta::settings_window {

class ImageTranslationSettings {
public:
    ImageTranslationSettings(settings::SettingsPlaces places, const settings::Settings& saved,
                             std::function<void()> notify_resident);

    const std::string& engine_draft() const { return engine_draft_; }
    const std::string& app_id() const { return app_id_; }
    const std::string& api_key() const { return api_key_; }
    // Counts the resets of the inputs from stored settings: a field shows the input's text again
    // when it changed.
    std::uint64_t resets() const { return resets_; }
    // Counts the restored defaults: the tab's menus and typed-language row close after one.
    std::uint64_t restores() const { return restores_; }

    void edit_app_id(std::string text) { app_id_ = std::move(text); }
    void edit_api_key(std::string text) { api_key_ = std::move(text); }
    // "auto", "baidu" or "local"; the status line is cleared.
    void choose_engine(std::string_view engine, settings::SettingsDraft& draft);
    void toggle_details() { details_open_ = !details_open_; }
    bool details_open() const { return details_open_; }
    // Shown while open, and while the inputs differ from the working copy, so that changes not
    // applied yet never disappear.
    bool details_shown(const settings::Settings& working) const;
    bool changed(const settings::Settings& working) const;
    translate::ImageTranslateDraft draft() const { return {engine_draft_, app_id_, api_key_}; }

    // `composing`: one of the tab's inputs has an open input-method composition, which every
    // action refuses.
    void apply(settings::SettingsDraft& draft, bool composing);
    void revert(settings::SettingsDraft& draft, bool composing);
    void restore_defaults(settings::SettingsDraft& draft, bool composing);

private:
    void reset_from(const settings::Settings& stored);

    settings::SettingsPlaces places_;
    std::function<void()> notify_resident_;
    std::string engine_draft_;
    std::string app_id_;
    std::string api_key_;
    std::uint64_t resets_ = 0;
    std::uint64_t restores_ = 0;
    bool details_open_ = false;
};

}  // namespace brivanta::settings_window

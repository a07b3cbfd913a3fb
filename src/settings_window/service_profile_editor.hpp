#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/immediate_choices.hpp"
#include "settings/preferences.hpp"
#include "translate/model_list_refresh.hpp"
#include "translate/profile_commit.hpp"

// The inline editor of one chat service on the Translation tab: which profile is open (the empty
// id is a new service), its inputs as typed, and the actions that save or delete it. At most one
// editor is open; every action starts from the settings file as it is now and reports in the
// window's status line. A save goes to the file only: the resident reads the profiles when a
// translation starts.
namespace brivanta::settings_window {

struct ProfileInputs {
    std::string name;
    std::string endpoint;
    std::string model;
    std::string api_key;
    bool vision = false;
};

// One model the editor offers: a built-in service's own model ("默认" / "default"), the models the
// service lists in its order, then a typed model the list lacks ("不在列表中" / "not listed").
struct ModelOption {
    std::string name;
    core::BilingualText tag;
};
std::vector<ModelOption> model_options(std::string_view editing_id, const std::vector<std::string>& listed,
                                       std::string_view typed);

class ServiceProfileEditor {
public:
    explicit ServiceProfileEditor(settings::SettingsPlaces places);

    // None while closed; the empty text for a new service.
    const std::optional<std::string>& editing_id() const { return editing_id_; }
    bool editing(std::string_view id) const { return editing_id_ && *editing_id_ == id; }
    // The built-in services show only the model and the key.
    bool editing_preset() const;
    const ProfileInputs& inputs() const { return inputs_; }
    ProfileInputs& edit() { return inputs_; }
    // Counts the loads of the inputs from a profile: a field shows the input's text again when it
    // changed.
    std::uint64_t loads() const { return loads_; }
    // The key as the editor was opened with: its input shows "encrypted" while it still holds it.
    const std::string& stored_key() const { return stored_key_; }

    // The models the open editor's service lists. Closing or reopening the editor, and any new
    // request, drops every older request's result.
    const translate::ModelListStatus& models() const { return models_.status(); }
    std::optional<translate::ModelListRequest> refresh_models(translate::ModelListTrigger trigger);
    // False when the result came too late and was dropped.
    bool take_models(std::uint64_t generation, core::Result<std::vector<std::string>> result);
    void pick_model(std::string model);

    translate::ServiceProfileDraft draft() const;
    // Whether the footer offers saving: a difference from the saved profile, or for a new service
    // anything typed or the vision switch.
    bool changed(const settings::Settings& working) const;

    // `composing`: one of the tab's inputs has an open input-method composition, which every
    // action refuses. Opening the open profile's editor closes it; another replaces it unsaved.
    void toggle(std::string_view id, settings::SettingsDraft& draft, bool composing);
    void close(settings::SettingsDraft& draft);
    void save(settings::SettingsDraft& draft, bool composing);
    void remove(settings::SettingsDraft& draft, bool composing);

private:
    void load(const settings::Settings& stored, std::string_view id);

    settings::SettingsPlaces places_;
    std::optional<std::string> editing_id_;
    ProfileInputs inputs_;
    std::string stored_key_;
    translate::ModelListRefresh models_;
    std::uint64_t loads_ = 0;
};

}  // namespace brivanta::settings_window

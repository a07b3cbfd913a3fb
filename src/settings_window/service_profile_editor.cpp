/*
 * Keeps the state behind the one open profile editor and turns its actions into reads and writes
 * of the settings file. Opening copies a stored profile into the typed inputs, editing changes
 * only those inputs, and saving commits a draft built from them onto freshly loaded settings. The
 * optional editing id decides what the other methods do: no value means closed, an empty text
 * means a new service. Code that clears the id also closes the model list, so the two must stay
 * together. Saving and deleting replace the window's working settings only after the file
 * operation succeeded.
 */
#include "settings_window/service_profile_editor.hpp"

#include "settings/service_profiles.hpp"
#include "settings_window/ime_guard.hpp"
#include "translate/text_characters.hpp"

#include <algorithm>

namespace brivanta::settings_window {

// For a built-in service with default "a", listed {"b", "a"} and typed " c ", the result is a, b,
// c: the listed "a" is skipped because the default already stands first, and "c" is trimmed and
// tagged. For a service that is not built in there is no default, so the listed names come first.
std::vector<ModelOption> model_options(std::string_view editing_id, const std::vector<std::string>& listed,
                                       std::string_view typed) {
    std::vector<ModelOption> options;
    const auto* preset = settings::find_service_preset(editing_id);
    if (preset) options.push_back({std::string(preset->default_model), {"默认", "default"}});
    for (const auto& model : listed)
        if (!preset || model != preset->default_model) options.push_back({model, {}});
    const std::string chosen(translate::trim_white_space(typed));
    // A blank typed name adds nothing, and one that equals an option already offered, the default
    // included, is not repeated.
    if (!chosen.empty() && std::ranges::none_of(options, [&](const ModelOption& o) { return o.name == chosen; }))
        options.push_back({chosen, {"不在列表中", "not listed"}});
    return options;
}

ServiceProfileEditor::ServiceProfileEditor(settings::SettingsPlaces places) : places_(std::move(places)) {}

bool ServiceProfileEditor::editing_preset() const {
    return editing_id_ && settings::find_service_preset(*editing_id_) != nullptr;
}

void ServiceProfileEditor::load(const settings::Settings& stored, std::string_view id) {
    // A profile deleted in another window meanwhile opens the New service editor.
    const auto* profile = settings::find_service_profile(stored, id);
    inputs_ = profile ? ProfileInputs{profile->name, profile->endpoint, profile->model, profile->api_key, profile->vision}
                      : ProfileInputs{};
    // A snapshot of the key at opening, kept apart from the input the user edits, so that draft()
    // can hand over both.
    stored_key_ = profile ? profile->api_key : std::string();
    // Taken from the profile that was found, not from the argument: an id that matches nothing
    // becomes the empty id, which the rest of the class treats as a new service.
    editing_id_ = profile ? profile->id : std::string();
    models_.close();
    // Tells the tab that its text fields are out of date; without the step they would keep showing
    // the previous profile's text.
    ++loads_;
}

std::optional<translate::ModelListRequest> ServiceProfileEditor::refresh_models(translate::ModelListTrigger trigger) {
    if (!editing_id_) return std::nullopt;
    return models_.schedule(trigger, *editing_id_, inputs_.endpoint, inputs_.api_key);
}

bool ServiceProfileEditor::take_models(std::uint64_t generation, core::Result<std::vector<std::string>> result) {
    // The id is tested first, so a result that arrives while the editor is closed never reaches
    // the model list.
    return editing_id_ && models_.apply(generation, std::move(result));
}

void ServiceProfileEditor::pick_model(std::string model) {
    inputs_.model = std::move(model);
    // The input changed without typing, so the count must move too. Otherwise the field would keep
    // its old text, and the tab's next read of the fields would overwrite the pick.
    ++loads_;
}

translate::ServiceProfileDraft ServiceProfileEditor::draft() const {
    return {editing_id_.value_or(std::string()), inputs_.name, inputs_.endpoint, inputs_.model,
            inputs_.api_key, stored_key_, inputs_.vision};
}

bool ServiceProfileEditor::changed(const settings::Settings& working) const {
    if (!editing_id_) return false;
    const auto typed = draft();
    if (const auto* profile = settings::find_service_profile(working, *editing_id_)) {
        auto saved = translate::draft_from_profile(*profile);
        saved.stored_key = typed.stored_key;
        return typed.name != saved.name || typed.endpoint != saved.endpoint || typed.model != saved.model ||
               typed.key_input != saved.key_input || typed.vision != saved.vision;
    }
    return !typed.name.empty() || !typed.endpoint.empty() || !typed.model.empty() || !typed.key_input.empty() ||
           typed.vision;
}

void ServiceProfileEditor::toggle(std::string_view id, settings::SettingsDraft& draft, bool composing) {
    if (composing) {
        draft.status = ime_guard_text();
        return;
    }
    // A second toggle of the open profile closes it without reading the file.
    if (editing(id)) return close(draft);
    const auto stored = settings::load_settings(places_);
    load(stored, id);
    // The inputs and the window's translation settings come from the same read of the file.
    translate::adopt_translation_settings(draft.working, stored);
    draft.status.reset();
}

void ServiceProfileEditor::close(settings::SettingsDraft& draft) {
    editing_id_.reset();
    models_.close();
    draft.status.reset();
}

// A refusal or a failed write returns before the id is cleared, so the editor stays open with the
// typed inputs and the reason goes to the status line.
void ServiceProfileEditor::save(settings::SettingsDraft& draft, bool composing) {
    if (!editing_id_) return;
    if (composing) {
        draft.status = ime_guard_text();
        return;
    }
    const auto refused = [&draft](const core::Error& error) {
        draft.status = core::BilingualText{"服务未保存：" + error.message().zh, "Service not saved: " + error.message().en};
    };
    // The parameter hides the method of the same name, hence the explicit this.
    auto committed = translate::commit_profile_draft(this->draft(), settings::load_settings(places_));
    if (!committed) return refused(committed.error());
    if (auto saved = settings::save_settings(places_, committed->settings); !saved) return refused(saved.error());
    // The name has to be read before the settings are moved out below, because the profile pointer
    // refers into them.
    const auto* profile = settings::find_service_profile(committed->settings, committed->id);
    const auto name = profile ? settings::service_profile_display_name(*profile) : core::BilingualText{};
    draft.working = std::move(committed->settings);
    editing_id_.reset();
    models_.close();
    draft.status = core::BilingualText{"已保存服务“" + name.zh + "”。", "Saved service “" + name.en + "”."};
}

void ServiceProfileEditor::remove(settings::SettingsDraft& draft, bool composing) {
    // The built-in services and a new one are never deleted.
    if (!editing_id_ || editing_id_->empty() || editing_preset()) return;
    if (composing) {
        draft.status = ime_guard_text();
        return;
    }
    // Read before the deletion, since the closing message needs the name of a profile that is gone
    // by then.
    const auto working = settings::load_settings(places_);
    const auto* profile = settings::find_service_profile(working, *editing_id_);
    const auto name = profile ? settings::service_profile_display_name(*profile) : core::BilingualText{};
    auto removed = settings::delete_service_profile(places_, *editing_id_);
    if (!removed) {
        draft.status = removed.error().message();
        return;
    }
    // The call succeeded but returned no settings, so there is nothing to take over: the editor
    // closes without a message.
    if (!*removed) return close(draft);
    draft.working = std::move(**removed);
    editing_id_.reset();
    models_.close();
    draft.status = core::BilingualText{"已删除服务“" + name.zh + "”。", "Deleted service “" + name.en + "”."};
}

}  // namespace brivanta::settings_window

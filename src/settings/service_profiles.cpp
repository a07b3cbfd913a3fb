#include "settings/service_profiles.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "settings/api_key.hpp"
#include "settings/preferences.hpp"
#include "settings/text_rules.hpp"
#include "settings/ui_language.hpp"
#include "core/ascii.hpp"

namespace brivanta::settings {
namespace {

constexpr std::string_view kDeepSeekHost = "api.deepseek.com";

std::string trimmed(std::string_view text) { return std::string(settings::trim_unicode(text)); }

// The host of an http(s) URL, without user information or port; none for anything else.
std::optional<std::string_view> url_host(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return std::nullopt;
    const std::string scheme = core::ascii_lower(url.substr(0, scheme_end));
    if (scheme != "https" && scheme != "http") return std::nullopt;
    auto rest = url.substr(scheme_end + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    if (const auto colon = rest.find(':'); colon != std::string_view::npos) rest = rest.substr(0, colon);
    if (rest.empty()) return std::nullopt;
    return rest;
}

// Presets first (stored model and keys kept, name, endpoint and vision from the preset), then the
// other profiles in order without empty or repeated ids.
std::vector<ServiceProfile> final_profile_list(std::vector<ServiceProfile> stored) {
    std::vector<ServiceProfile> out;
    for (const auto& preset : service_presets()) {
        auto found = std::find_if(stored.begin(), stored.end(), [&](const auto& p) { return p.id == preset.id; });
        ServiceProfile profile = found != stored.end() ? *found : profile_from_preset(preset);
        profile.name.clear();
        profile.endpoint = std::string(preset.endpoint);
        profile.vision = preset.vision;
        out.push_back(std::move(profile));
    }
    for (auto& profile : stored) {
        if (profile.id.empty()) continue;
        if (std::any_of(out.begin(), out.end(), [&](const auto& p) { return p.id == profile.id; })) continue;
        out.push_back(std::move(profile));
    }
    return out;
}

}  // namespace

const std::vector<ServicePreset>& service_presets() {
    static const std::vector<ServicePreset> presets{
        {"index", {"Index 翻译（bilibili）", "Index Translate (bilibili)"}, "https://api.index-translate.bilibili.com/v1",
         "Index-Translate-35B-A3B", false, false},
        {"deepseek", {"DeepSeek", "DeepSeek"}, "https://api.deepseek.com/v1", "deepseek-flash", true, true},
    };
    return presets;
}

const ServicePreset* find_service_preset(std::string_view id) {
    for (const auto& preset : service_presets()) {
        if (preset.id == id) return &preset;
    }
    return nullptr;
}

ServiceProfile profile_from_preset(const ServicePreset& preset) {
    ServiceProfile profile;
    profile.id = std::string(preset.id);
    profile.endpoint = std::string(preset.endpoint);
    profile.vision = preset.vision;
    return profile;
}

std::vector<ServiceProfile> default_service_profiles() {
    std::vector<ServiceProfile> out;
    for (const auto& preset : service_presets()) out.push_back(profile_from_preset(preset));
    return out;
}

bool is_deepseek_endpoint(std::string_view endpoint) {
    const auto host = url_host(settings::trim_unicode(endpoint));
    return host && core::equals_ignoring_ascii_case(*host, kDeepSeekHost);
}

void read_service_profiles(const settings::SettingsFile& file, Settings& settings,
                           const std::filesystem::path& data_dir) {
    if (file.service_profiles) {
        std::vector<ServiceProfile> stored;
        for (const auto& entry : *file.service_profiles) {
            ServiceProfile profile{trimmed(entry.id), trimmed(entry.name), trimmed(entry.endpoint),
                                   trimmed(entry.model), {}, entry.api_key_encrypted, entry.vision};
            if (auto plain = settings::decrypt_api_key(entry.api_key_encrypted, data_dir))
                profile.api_key = std::move(*plain);
            stored.push_back(std::move(profile));
        }
        settings.service_profiles = final_profile_list(std::move(stored));
        settings.translate_profile = trimmed(file.translate_profile);
        settings.formula_profile = trimmed(file.formula_profile);
    } else {
        settings.service_profiles = default_service_profiles();
        settings.translate_profile = "index";
        settings.formula_profile = "deepseek";
        const std::string encrypted = file.translate_api_key_encrypted.value_or("");
        auto plain = settings::decrypt_api_key(encrypted, data_dir);
        migrate_legacy_translation(settings, file.translate_endpoint, file.translate_model.value_or(""),
                                   plain ? *plain : std::string(), encrypted);
        settings.service_profiles = final_profile_list(std::move(settings.service_profiles));
    }
    for (auto* selection : {&settings.translate_profile, &settings.formula_profile}) {
        if (!find_service_profile(settings, *selection)) selection->clear();
    }
}

std::vector<settings::ServiceProfileFile> profiles_to_file(const std::vector<ServiceProfile>& profiles) {
    std::vector<settings::ServiceProfileFile> out;
    for (const auto& profile : profiles) {
        const bool preset = find_service_preset(profile.id) != nullptr;
        out.push_back({profile.id, profile.name, preset ? std::string() : profile.endpoint, profile.model,
                       profile.api_key_encrypted, profile.vision});
    }
    return out;
}

void migrate_legacy_translation(Settings& settings, const std::optional<std::string>& endpoint,
                                std::string_view raw_model, const std::string& plain_key,
                                const std::string& encrypted_key) {
    const std::string model = trimmed(raw_model);
    std::string target = "deepseek";
    if (endpoint) {
        std::string url = trimmed(*endpoint);
        while (!url.empty() && url.back() == '/') url.pop_back();
        const auto& index = *find_service_preset("index");
        if (url.empty()) {
            settings.translate_profile.clear();
            settings.formula_profile.clear();
        } else if (is_deepseek_endpoint(url)) {
            if (model != "deepseek-flash") {
                for (auto& profile : settings.service_profiles) {
                    if (profile.id == "deepseek") profile.model = model;
                }
            }
        } else if (core::equals_ignoring_ascii_case(url, index.endpoint) &&
                   (model.empty() || model == index.default_model)) {
            target = "index";
        } else {
            ServiceProfile custom;
            custom.id = "custom-1";
            custom.name = std::string(settings::pick_ui_text("自定义服务", "Custom service"));
            custom.endpoint = url;
            custom.model = model;
            custom.vision = true;
            settings.service_profiles.push_back(std::move(custom));
            settings.translate_profile = "custom-1";
            settings.formula_profile = "custom-1";
            target = "custom-1";
        }
    }
    for (auto& profile : settings.service_profiles) {
        if (profile.id != target) continue;
        profile.api_key = plain_key;
        profile.api_key_encrypted = encrypted_key;
        return;
    }
}

const ServiceProfile* find_service_profile(const Settings& settings, std::string_view id) {
    if (id.empty()) return nullptr;
    for (const auto& profile : settings.service_profiles) {
        if (profile.id == id) return &profile;
    }
    return nullptr;
}

core::BilingualText service_profile_display_name(const ServiceProfile& profile) {
    if (const auto* preset = find_service_preset(profile.id)) return preset->display_name;
    const std::string name = trimmed(profile.name);
    if (!name.empty()) return {name, name};
    return {"未命名服务", "Unnamed service"};
}

core::Result<std::optional<Settings>> delete_service_profile(const SettingsPlaces& places,
                                                             std::string_view id) {
    Settings settings = settings::load_settings(places);
    const auto* profile = find_service_profile(settings, id);
    if (!profile) return std::optional<Settings>{};
    const auto name = service_profile_display_name(*profile);
    if (id == settings.translate_profile || id == settings.formula_profile) {
        const bool translation = id == settings.translate_profile;
        const core::BilingualText use = translation ? core::BilingualText{"文字翻译", "Text translation"}
                                                    : core::BilingualText{"公式识别", "Formula recognition"};
        return core::Error::bad_input({fmt::format("“{}”正用于{}，请先在上方换成其它服务。", name.zh, use.zh),
                                       fmt::format("“{}” is used for {}. Choose another service above first.", name.en, use.en)});
    }
    std::erase_if(settings.service_profiles, [&](const ServiceProfile& p) { return p.id == id; });
    auto saved = settings::save_settings(places, settings);
    if (!saved) {
        const auto& reason = saved.error().message();
        return core::Error(saved.error().kind(), {"服务未删除：" + reason.zh, "Service not deleted: " + reason.en});
    }
    return std::optional<Settings>(std::move(settings));
}

void copy_service_selection(Settings& target, const Settings& source) {
    target.service_profiles = source.service_profiles;
    target.translate_profile = source.translate_profile;
    target.formula_profile = source.formula_profile;
}

}  // namespace brivanta::settings

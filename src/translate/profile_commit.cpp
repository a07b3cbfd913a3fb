/*
 * Checks drafts from the settings page and merges them into a copy of the stored settings.
 * commit_profile_draft starts from the profile as stored now, overlays the edited fields, and
 * compares three versions of the key to notice a change made elsewhere. Nothing is written here:
 * callers get either a complete new settings record or an error with a text in two languages, and
 * `stored` itself is not changed.
 */
#include "translate/profile_commit.hpp"

#include <memory>

#include "ocr/ppocr/curl_transfer.hpp"
#include "settings/service_profiles.hpp"
#include "settings/text_rules.hpp"
#include "translate/service_choices.hpp"
#include "translate/text_characters.hpp"

namespace brivanta::translate {

namespace {

core::Result<void> refuse(std::string zh, std::string en) {
    return std::unexpected(core::Error::bad_input({std::move(zh), std::move(en)}));
}

// url_get reports an error for a part the URL lacks, so both that and a null text mean absent. A
// URL with "me@" before its host has a user part.
bool has_url_part(const ocr::ppocr::CurlLibrary& curl, CURLU* url, CURLUPart part) {
    ocr::ppocr::CurlText text(&curl);
    return curl.url_get(url, part, &text.text, 0) == CURLUE_OK && text.text;
}

// Names a service whose name was left empty. Without its scheme and closing slashes, an endpoint
// ending in "host/v1//" gives "host/v1".
std::string default_name(std::string_view endpoint) {
    if (endpoint.starts_with("https://")) endpoint.remove_prefix(8);
    else if (endpoint.starts_with("http://")) endpoint.remove_prefix(7);
    while (endpoint.ends_with('/')) endpoint.remove_suffix(1);
    return std::string(endpoint);
}

// Works on single bytes: each byte of a multi-byte UTF-8 character is 0x80 or above, so a single
// accented letter is enough to refuse the key. The cast matters where `char` is signed, since such
// bytes would then compare as negative.
bool key_characters_valid(std::string_view key) {
    return std::ranges::none_of(key, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    });
}

// Takes the lowest free number: with custom-1 and custom-3 found in `stored`, the new profile
// becomes custom-2.
std::string new_profile_id(const settings::Settings& stored) {
    for (unsigned n = 1;; ++n) {
        std::string id = "custom-" + std::to_string(n);
        if (!settings::find_service_profile(stored, id)) return id;
    }
}

}  // namespace

// The key is given twice, as the input's text and as the value at opening. As long as the two are
// equal, commit_profile_draft knows the key was not edited.
ServiceProfileDraft draft_from_profile(const settings::ServiceProfile& profile) {
    return {profile.id, profile.name, profile.endpoint, profile.model, profile.api_key, profile.api_key, profile.vision};
}

core::Result<void> check_service_base_url(std::string_view url) {
    BRIVANTA_TRY(const ocr::ppocr::CurlLibrary* curl, ocr::ppocr::curl_library());
    std::unique_ptr<CURLU, ocr::ppocr::UrlDeleter> parsed(curl->url(), ocr::ppocr::UrlDeleter{curl});
    const std::string text(url);
    if (!parsed || curl->url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return refuse("请输入有效的 HTTP 或 HTTPS 接口根地址。", "Enter a valid HTTP or HTTPS API base URL.");
    ocr::ppocr::CurlText scheme(curl);
    curl->url_get(parsed.get(), CURLUPART_SCHEME, &scheme.text, 0);
    // If the scheme could not be read, the text is null; the empty name used instead then fails
    // the scheme test below.
    const std::string_view name = scheme.text ? scheme.text : "";
    // An empty query or fragment ("…?" or "…#") counts as one.
    if ((name != "http" && name != "https") || has_url_part(*curl, parsed.get(), CURLUPART_USER) ||
        has_url_part(*curl, parsed.get(), CURLUPART_PASSWORD) || text.find_first_of("?#") != std::string::npos)
        return refuse("接口需为 HTTP 或 HTTPS 根地址，不能包含用户名、密码、查询参数或片段。",
                      "Use an HTTP or HTTPS API base URL without credentials, a query, or a fragment.");
    return core::ok();
}

core::Result<CommittedProfile> commit_profile_draft(const ServiceProfileDraft& draft, const settings::Settings& stored) {
    // The fields are checked as typed, before trimming, and for built-in services too, although
    // their name and endpoint are not used further down.
    for (const std::string* text : {&draft.name, &draft.endpoint, &draft.model, &draft.key_input}) {
        if (settings::has_control_character(*text))
            return std::unexpected(core::Error::bad_input({"服务设置必须是单行文字，不能含控制字符。",
                                                           "Service settings must be single-line text without control characters."}));
    }
    settings::ServiceProfile working;
    if (!draft.id.empty()) {
        const auto* found = settings::find_service_profile(stored, draft.id);
        if (!found)
            return std::unexpected(core::Error::not_found({"这项服务已在其它窗口删除。", "This service was deleted in another window."}));
        // Starting from the stored record keeps the fields that a draft does not carry, such as
        // api_key_encrypted.
        working = *found;
    } else {
        working.id = new_profile_id(stored);
    }
    working.model = std::string(trim_white_space(draft.model));
    // A built-in service takes only the model and key from the draft. Its name, endpoint and
    // vision flag stay as stored, and its model may be empty.
    if (!settings::find_service_preset(working.id)) {
        const std::string endpoint(trim_white_space(draft.endpoint));
        if (endpoint.empty())
            return std::unexpected(core::Error::bad_input({"请填写接口根地址。", "Enter the API base URL."}));
        BRIVANTA_TRY_VOID(check_service_base_url(endpoint));
        if (working.model.empty())
            return std::unexpected(core::Error::bad_input({"请填写模型名称。", "Enter the model name."}));
        working.endpoint = endpoint;
        working.name = std::string(trim_white_space(draft.name));
        if (working.name.empty()) working.name = default_name(endpoint);
        working.vision = draft.vision;
    }
    // An untouched key input leaves the stored key alone, even if another window has replaced it
    // since the editor opened.
    if (draft.key_input != draft.stored_key) {
        const std::string typed(trim_white_space(draft.key_input));
        // Say the editor opened with key A and the user typed B. If the file still holds A, B is
        // saved; if it already holds B, there is no conflict; if it holds C, the save is refused
        // so that C is not lost.
        if (working.api_key != draft.stored_key && working.api_key != typed)
            return std::unexpected(core::Error::busy(
                {"API Key 已在其它窗口更新，请取消后重新展开读取最新设置；本次草稿仍保留。",
                 "The API key changed in another window. Cancel and reopen to load the latest settings; this draft is kept."}));
        set_profile_api_key(working, typed);
    }
    // Tests the key that will be saved, so one kept from the file has to pass as well.
    if (!key_characters_valid(working.api_key))
        return std::unexpected(core::Error::bad_input({"API Key 不能包含空格、控制字符或非 ASCII 字符。",
                                                       "The API key cannot contain spaces, control characters, or non-ASCII characters."}));
    if (profile_requires_key(working) && working.api_key.empty()) {
        // Encrypted text without a readable key means that a key was saved but could not be
        // decrypted, which deserves another message than a key never entered.
        if (!working.api_key_encrypted.empty())
            return std::unexpected(core::Error::bad_input(
                {"已保存的 API Key 无法解密，请重新填写。", "The saved API key cannot be decrypted. Enter it again."}));
        return std::unexpected(core::Error::bad_input(
            {"这项服务需要 API Key；保存不会发送请求。", "This service needs an API key. Saving does not send a request."}));
    }
    // The id is copied here, before `working` is moved from below.
    CommittedProfile committed{stored, working.id};
    auto& profiles = committed.settings.service_profiles;
    const auto place = std::ranges::find(profiles, working.id, &settings::ServiceProfile::id);
    // Replacing the entry in place keeps the order of the list; an id not yet in it goes to the
    // end.
    if (place != profiles.end()) *place = std::move(working);
    else profiles.push_back(std::move(working));
    return committed;
}

core::Result<settings::Settings> commit_image_translation_draft(const ImageTranslateDraft& draft,
                                                                const settings::Settings& stored) {
    if (settings::has_control_character(draft.app_id) || settings::has_control_character(draft.api_key))
        return std::unexpected(core::Error::bad_input({"翻译设置必须是单行文字，不能含控制字符。",
                                                       "Translation settings must be single-line text without control characters."}));
    settings::Settings settings = stored;
    settings.image_translate_engine = normalize_image_engine(draft.engine);
    settings.baidu_app_id = std::string(trim_white_space(draft.app_id));
    const std::string key(trim_white_space(draft.api_key));
    // A changed key drops the stored text, or the save would write the old key back.
    if (key != settings.baidu_api_key) settings.baidu_api_key_encrypted.clear();
    settings.baidu_api_key = key;
    return settings;
}

// Both sides are normalised or trimmed alike, so a draft that differs only by outer white space
// does not count as changed.
bool image_translation_draft_changed(const ImageTranslateDraft& draft, const settings::Settings& settings) {
    return normalize_image_engine(draft.engine) != normalize_image_engine(settings.image_translate_engine) ||
           trim_white_space(draft.app_id) != trim_white_space(settings.baidu_app_id) ||
           trim_white_space(draft.api_key) != trim_white_space(settings.baidu_api_key);
}

void adopt_translation_settings(settings::Settings& working, const settings::Settings& source) {
    settings::copy_service_selection(working, source);
    working.translate_target = source.translate_target;
    working.image_translate_engine = source.image_translate_engine;
    working.baidu_app_id = source.baidu_app_id;
    working.baidu_api_key = source.baidu_api_key;
}

}  // namespace brivanta::translate

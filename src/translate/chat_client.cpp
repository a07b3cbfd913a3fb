/*
 * Turns a service's address and key into one HTTP exchange and maps its outcome to a result or a
 * bilingual error. Both request functions build an exchange, hand it with a reader to
 * perform_exchange and switch on the outcome's kind; an HTTP error leaves the switch and is judged
 * by its status below. Reply bytes travel through the reader: a completion uses the caller's,
 * while the model list collects its own body and passes it to parse_model_list. No state is kept
 * between calls.
 */
#include "translate/chat_client.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "settings/service_profiles.hpp"
#include "settings/text_rules.hpp"
#include "translate/chat_protocol.hpp"
#include "translate/text_characters.hpp"

namespace brivanta::translate {

namespace {

using ocr::ppocr::RequestFailure;
using Kind = ExchangeOutcome::Kind;

// Ceiling for the collected "/models" body: a total of exactly 1048576 bytes still passes, one
// byte more stops the transfer.
constexpr std::size_t kModelListBytes = 1024 * 1024;

std::string_view without_trailing_slashes(std::string_view text) {
    while (text.ends_with('/')) text.remove_suffix(1);
    return text;
}

core::Error proxy_unusable() {
    return core::Error::unavailable({"无法配置网络代理，请检查设置", "Cannot configure the network proxy; check settings"});
}

core::Error plain_http_refused() {
    return core::Error::bad_input(
        {"服务地址是明文 HTTP，API Key 只经 HTTPS 或本机地址发送；请改用 https:// 地址",
         "The service address is plain HTTP; the API key is only sent over HTTPS or to this machine. Use an "
         "https:// address"});
}

core::Error control_character_key() {
    return core::Error::bad_input(
        {"API Key 不能包含换行或控制字符", "The API key cannot contain line breaks or control characters"});
}

core::Error model_list_unreadable() {
    return core::Error::bad_input({"读取模型列表失败", "Failed to read the model list"});
}

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators points out a
// newly added failure. The cases that break, and a value outside the enum, get the general text at
// the end.
core::BilingualText transport_failure_reason(RequestFailure failure) {
    switch (failure) {
    case RequestFailure::InvalidUrl:
    case RequestFailure::UnknownScheme: return {"服务地址无效", "invalid service URL"};
    case RequestFailure::Dns: return {"域名解析失败", "DNS lookup failed"};
    case RequestFailure::InsecureRequestHttpsOnly: return {"仅允许 HTTPS", "HTTPS required"};
    case RequestFailure::ConnectionFailed: return {"连接失败", "connection failed"};
    case RequestFailure::TooManyRedirects: return {"重定向过多", "too many redirects"};
    case RequestFailure::Io: return {"网络读写失败或超时", "network I/O error or timeout"};
    case RequestFailure::InvalidProxyUrl: return {"代理地址无效", "invalid proxy URL"};
    case RequestFailure::ProxyConnect: return {"代理连接失败", "proxy connection failed"};
    case RequestFailure::ProxyUnauthorized: return {"代理认证失败", "proxy authentication failed"};
    case RequestFailure::BadStatus:
    case RequestFailure::BadHeader:
    case RequestFailure::Http: break;
    }
    return {"网络错误", "network error"};
}

core::Result<void> post_chat_completion(const ChatClientOptions& options, const TranslationService& service,
                                        const std::string& body, const ReplyReader& reader) {
    BRIVANTA_TRY_VOID(check_translation_key(service));
    std::string url(without_trailing_slashes(service.endpoint));
    if (!url.ends_with("/chat/completions")) url += "/chat/completions";
    const HttpExchange exchange{true, std::move(url), body, std::string(trim_white_space(service.api_key)),
                                std::chrono::seconds(120)};
    ExchangeOutcome outcome = perform_exchange(options, exchange, reader);
    switch (outcome.kind) {
    case Kind::completed: return core::ok();
    // A reader that returns false also ends here, even if it had simply seen the end of the
    // stream. The caller has to ask its reader why it stopped, as exchange_chat_reply does.
    case Kind::stopped: return std::unexpected(core::Error::cancelled());
    case Kind::proxy_unusable: return std::unexpected(proxy_unusable());
    case Kind::plain_http_refused: return std::unexpected(plain_http_refused());
    case Kind::transport_failure: {
        const auto reason = transport_failure_reason(outcome.failure);
        return std::unexpected(core::Error::io({"无法连接翻译服务（" + reason.zh + "）；请检查网络或代理",
                                                "Cannot reach the translation service (" + reason.en +
                                                    "); check network or proxy"}));
    }
    case Kind::http_error: break;
    }
    // 401 and 402 get specific advice for a DeepSeek endpoint; from another service they fall
    // through to the general message, which quotes that service's own detail.
    const bool deepseek = settings::is_deepseek_endpoint(service.endpoint);
    if (deepseek && outcome.status == 401)
        return std::unexpected(core::Error::bad_input(
            {"DeepSeek API Key 无效，请在“设置 ▸ 翻译”检查", "Invalid DeepSeek API key; check Settings ▸ Translation"}));
    if (deepseek && outcome.status == 402)
        return std::unexpected(core::Error::bad_input(
            {"DeepSeek API 账户余额不足，请充值后重试",
             "The DeepSeek API account has insufficient balance; top up and retry"}));
    // Redaction comes before http_error_message shortens the text: a key cut in half would no
    // longer match the whole key being searched for.
    return std::unexpected(
        core::Error::bad_input(http_error_message(outcome.status, redact_secrets_in_error(service, outcome.error_body))));
}

core::Result<std::vector<std::string>> parse_model_list(std::string_view body) {
    if (!settings::is_valid_utf8(body)) return std::unexpected(model_list_unreadable());
    // With exceptions switched off, a syntax error yields a discarded value, which the check below
    // turns into an ordinary error.
    const auto value = nlohmann::json::parse(body, nullptr, false);
    const core::Error none =
        core::Error::bad_input({"服务未返回模型列表", "The service returned no model list"});
    if (value.is_discarded() || !value.is_object()) return std::unexpected(none);
    // "data" wins whenever it is present, and "models" is looked up only without it. An empty
    // array is a valid answer and gives an empty list.
    const auto list = value.contains("data") ? value.find("data") : value.find("models");
    if (list == value.end() || !list->is_array()) return std::unexpected(none);
    std::vector<std::string> models;
    for (const auto& element : *list) {
        if (!element.is_object()) continue;
        // An unusable entry is skipped rather than failing the whole list: [{"id":" a
        // "},{"id":"a"},{"name":"b"},7] gives "a" and "b". Trimming precedes the duplicate check,
        // so the first two count as the same model.
        const auto name = element.contains("id") ? element.find("id") : element.find("name");
        if (name == element.end() || !name->is_string()) continue;
        const std::string id(trim_white_space(name->get_ref<const std::string&>()));
        if (id.empty() || settings::has_control_character(id) || std::ranges::find(models, id) != models.end())
            continue;
        models.push_back(id);
    }
    return models;
}

core::Result<std::vector<std::string>> list_service_models(const ChatClientOptions& options,
                                                           std::string_view endpoint, std::string_view api_key) {
    const TranslationService service{std::string(without_trailing_slashes(trim_white_space(endpoint))), {}, {},
                                     std::string(trim_white_space(api_key))};
    // Runs on the trimmed key, so a line break pasted after it does no harm, while one inside it
    // is refused before any request is made.
    if (settings::has_control_character(service.api_key)) return std::unexpected(control_character_key());
    std::string body;
    bool too_long = false;
    const ReplyReader reader{[&](std::string_view, std::string_view bytes) {
        // The sum is tested before appending, so the body stays within the limit; returning false
        // ends the transfer.
        too_long = body.size() + bytes.size() > kModelListBytes;
        if (!too_long) body.append(bytes);
        return !too_long;
    }};
    const ExchangeOutcome outcome =
        perform_exchange(options, {false, service.endpoint + "/models", {}, service.api_key, std::chrono::seconds(15)}, reader);
    switch (outcome.kind) {
    case Kind::completed: return parse_model_list(body);
    // The reader's size stop arrives here. The partial body is dropped, not parsed, since a list
    // cut off midway is no valid JSON.
    case Kind::stopped: return std::unexpected(model_list_unreadable());
    case Kind::proxy_unusable: return std::unexpected(proxy_unusable());
    case Kind::plain_http_refused: return std::unexpected(plain_http_refused());
    case Kind::transport_failure: {
        const auto reason = transport_failure_reason(outcome.failure);
        return std::unexpected(core::Error::io({"无法连接（" + reason.zh + "）", "Cannot connect (" + reason.en + ")"}));
    }
    case Kind::http_error: break;
    }
    // The same statuses call for different advice: with a key they mean it was rejected, without
    // one that the service wants a key before it lists models.
    if (outcome.status == 401 || outcome.status == 403) {
        if (!service.api_key.empty())
            return std::unexpected(
                core::Error::bad_input({"API Key 无效或无权限", "The API key is invalid or not permitted"}));
        return std::unexpected(core::Error::bad_input(
            {"这项服务需要 API Key 才能列出模型，填写后自动获取",
             "This service needs an API key to list models; it loads once the key is entered"}));
    }
    return std::unexpected(
        core::Error::bad_input(http_error_message(outcome.status, redact_secrets_in_error(service, outcome.error_body))));
}

}  // namespace brivanta::translate

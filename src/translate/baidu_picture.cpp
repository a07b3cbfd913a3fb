/*
 * Sends a captured picture to Baidu's picture translation and returns the redrawn result at the
 * capture's own size. translate_picture_with_baidu drives the trip: the capture becomes a JPEG
 * small enough to upload, is wrapped in a JSON body and posted, and the reply is parsed for its
 * image text, which is then decoded to pixels. A failure on the way ends the trip at once with an
 * error in Chinese and English. The upload and the decoding share scaled_size and first_factor, so
 * the memory budget for the reply follows the size first tried for the upload.
 */
#include "translate/baidu_picture.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/ascii.hpp"
#include "core/base64.hpp"
#include "image/byte_writer.hpp"
#include "image/decode/dispatcher.hpp"
#include "image/jpeg/encoder.hpp"
#include "image/resize.hpp"
#include "settings/text_rules.hpp"
#include "settings/ui_language.hpp"
#include "translate/text_characters.hpp"

namespace brivanta::translate {

namespace {

// 3 MiB, measured on the JPEG itself; base64 then grows a JPEG of exactly this size to 4,194,304
// characters.
constexpr std::size_t kJpegLimit = 3'145'728;
// 10 MiB, counted on the raw reply body while it arrives, before any parsing.
constexpr std::size_t kReplyLimit = 10'485'760;
constexpr std::uint32_t kLongestSide = 4096;
constexpr image::ImageLimits kResizeLimits{image::kMaxDecodedPixels, image::kMaxDecodedSide};

// `code` goes into the request and `names` are the spellings accepted for it. A row with fewer
// than five names ends in empty views, so an empty value must not reach the search: it would match
// the padding of the first row.
struct LanguageRow {
    std::string_view code;
    std::array<std::string_view, 5> names;
};

// Names must be lower case, because baidu_target_code lowers the ASCII letters of its input before
// comparing. Chinese has no row, since it is what an unlisted language falls back to.
constexpr std::array<LanguageRow, 17> kLanguages{{
    {"en", {"en", "english", "英语", "英文"}},
    {"jp", {"ja", "jp", "japanese", "日语", "日文"}},
    {"kor", {"ko", "kor", "korean", "韩语"}},
    {"fra", {"fr", "fra", "french", "法语"}},
    {"spa", {"es", "spa", "spanish", "西班牙语"}},
    {"de", {"de", "german", "德语"}},
    {"ru", {"ru", "russian", "俄语"}},
    {"it", {"it", "italian", "意大利语"}},
    {"pt", {"pt", "portuguese", "葡萄牙语"}},
    {"ara", {"ar", "ara", "arabic", "阿拉伯语"}},
    {"vie", {"vi", "vie", "vietnamese", "越南语"}},
    {"th", {"th", "thai", "泰语"}},
    {"id", {"id", "indonesian", "印尼语"}},
    {"may", {"ms", "may", "malay", "马来语"}},
    {"nl", {"nl", "dutch", "荷兰语"}},
    {"pl", {"pl", "polish", "波兰语"}},
    {"tr", {"tr", "turkish", "土耳其语"}},
}};

struct ErrorText {
    std::string_view code;
    std::string_view zh;
    std::string_view en;
};

// Codes are text because text_field turns a numeric code into text too, so 54004 and "54004" find
// the same row.
constexpr std::array<ErrorText, 10> kErrorTexts{{
    {"54000", "必填参数为空，请检查 APP ID", "A required parameter is empty; check the APP ID"},
    {"54001", "API Key 无效，请在开放平台「API Key 管理」创建", "Invalid API Key; create one under API Key management"},
    {"55002", "API Key 无效，请在开放平台「API Key 管理」创建", "Invalid API Key; create one under API Key management"},
    {"54004", "百度翻译账户余额不足", "Insufficient Baidu Translate balance"},
    {"55001", "请求参数不合法（语言或模式）", "Invalid request parameters (language or mode)"},
    {"55003", "无法解析图片（可能过糊或排版过复杂）", "Cannot parse the image (blurry or too complex)"},
    {"55004", "贴合渲染失败", "Rendering the translated image failed"},
    {"55005", "图片超过大小上限", "The image exceeds the size limit"},
    {"55006", "未开通或已停用「图片翻译 V2.0」", "Picture Translation V2.0 is not enabled"},
    {"59004", "请求过于频繁，请稍后再试", "Too many requests; try again later"},
}};

core::Error failed(std::string_view zh, std::string_view en) {
    return core::Error::bad_input({std::string(zh), std::string(en)});
}

// A string or a number (as its decimal text) under the first of `keys` that holds one.
std::optional<std::string> text_field(const nlohmann::json& object, std::initializer_list<const char*> keys) {
    if (!object.is_object()) return std::nullopt;
    for (const char* key : keys) {
        const auto found = object.find(key);
        // A key that is missing, or that holds null, a boolean or a nested value, does not end the
        // search; the next spelling is tried.
        if (found == object.end()) continue;
        if (found->is_string()) return found->get<std::string>();
        if (found->is_number()) return found->dump();
    }
    return std::nullopt;
}

// The size of the first picture sent for an image of width × height.
std::pair<std::uint32_t, std::uint32_t> scaled_size(std::uint32_t width, std::uint32_t height, double factor) {
    const auto scale = [factor](std::uint32_t side) {
        // The lower bound keeps a very thin image from losing a side: 1 × 16384 at factor 0.25
        // gives 0.25, which rounds to 0 and is raised to 1, so the result is 1 × 4096.
        const double scaled = std::round(static_cast<double>(side) * factor);
        return static_cast<std::uint32_t>(std::clamp(scaled, 1.0, 4294967295.0));
    };
    return {scale(width), scale(height)};
}

// Sides must be at least 1, since the shorter one is a divisor. The cap on the long side is
// applied last and wins: 20 × 100 gets 1.5 and becomes 30 × 150, but 10 × 2000 would get 3.0 and
// reach 6000, so it gets 4096 / 2000 = 2.048 and becomes 20 × 4096, still under 30 on its short
// side.
double first_factor(std::uint32_t width, std::uint32_t height) {
    const double shorter = std::min(width, height), longer = std::max(width, height);
    double factor = shorter <= 29 ? 30.0 / shorter : 1.0;
    if (factor * longer > kLongestSide) factor = kLongestSide / longer;
    return factor;
}

}  // namespace

std::optional<BaiduCredentials> read_baidu_credentials(const settings::Settings& settings) {
    const std::string_view app_id = trim_white_space(settings.baidu_app_id);
    const std::string_view key = trim_white_space(settings.baidu_api_key);
    // The engine name must be exactly "baidu" in lower case; only the white space around it is
    // forgiven.
    if (app_id.empty() || key.empty() || trim_white_space(settings.image_translate_engine) != "baidu")
        return std::nullopt;
    return BaiduCredentials{std::string(app_id), std::string(key)};
}

std::string baidu_target_code(std::string_view target) {
    const std::string value = core::ascii_lower(trim_white_space(target));
    // No stated target follows the interface language. This also keeps an empty value away from
    // the padded name lists.
    if (value.empty() || value == "auto") return settings::ui_language_is_english() ? "en" : "zh";
    for (const auto& row : kLanguages) {
        if (std::ranges::find(row.names, value) != row.names.end() && !value.empty()) return std::string(row.code);
    }
    // Chinese names land here along with every language the table does not know, so an unknown
    // target is not reported as an error.
    return "zh";
}

core::Result<std::vector<std::uint8_t>> prepare_baidu_jpeg(const image::BgraImage& source) {
    // Zero sides are raised to 1 so that first_factor never divides by zero.
    const std::uint32_t width = std::max(source.width, 1U), height = std::max(source.height, 1U);
    image::BgraImage current{source.pixels, 0, width, height};
    // The alpha is dropped, not blended: the service sees the colours as captured.
    for (std::size_t i = 3; i < current.pixels.size(); i += 4) current.pixels[i] = 255;
    double factor = first_factor(width, height);
    // Each round shrinks the picture of the round before, not the source, so the reductions add
    // up. A 4000 × 3000 capture is tried at full size with quality 90, at 3000 × 2250 with 80 and
    // at 2250 × 1688 with 70; after that the capture is refused.
    for (const std::uint8_t quality : std::array<std::uint8_t, 3>{90, 80, 70}) {
        // Only the first round can have a factor of 1.0, and it then encodes the pixels without
        // resampling them.
        if (factor != 1.0) {
            const auto [w, h] = scaled_size(current.width, current.height, factor);
            BRIVANTA_TRY(current, image::resize_bgra_image(current, w, h, true, kResizeLimits, {}));
        }
        std::vector<std::uint8_t> jpeg;
        image::VectorWriter writer(jpeg);
        BRIVANTA_TRY_VOID(image::encode_jpeg(current, {quality}, writer, {}));
        if (jpeg.size() <= kJpegLimit) return jpeg;
        // From the second round on the factor is fixed; the first round's upscaling or cap is
        // already in `current`.
        factor = 0.75;
    }
    return std::unexpected(failed("图片过大，请缩小选区后重试", "The image is too large; select a smaller area"));
}

std::string build_baidu_picture_body(const BaiduCredentials& credentials, std::string_view content_base64,
                                     std::string_view target_code) {
    // ordered_json writes the members in the order they are added here. The API key is not among
    // them: it travels in the HttpExchange instead.
    nlohmann::ordered_json body;
    body["from"] = "auto";
    body["to"] = target_code;
    body["appid"] = credentials.app_id;
    body["content"] = content_base64;
    body["paste"] = 1;
    body["need_intervene"] = 0;
    body["view_type"] = 1;
    body["model_type"] = "nmt";
    // Compact output. The replace handler substitutes invalid UTF-8, for instance in a mistyped
    // APP ID, where the default handler would throw.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

core::Result<std::string> parse_baidu_picture_reply(std::string_view body) {
    // With exceptions turned off, malformed JSON yields a discarded value, which becomes an
    // ordinary error below.
    const auto value = nlohmann::json::parse(body, nullptr, false);
    if (value.is_discarded())
        return std::unexpected(failed("百度图片翻译返回了无法解析的结果", "Baidu image translation returned an unreadable response"));
    const std::string code = text_field(value, {"error_code", "errorCode"}).value_or("");
    // A missing code, "0" and "52000" all count as success, and the image is then looked for. Any
    // other code is a failure even if an image came with it.
    if (!code.empty() && code != "0" && code != "52000") {
        // Copied into a string within this statement, because the trimmed view points into a
        // temporary that ends with it.
        const std::string message(trim_white_space(text_field(value, {"error_msg", "errorMsg"}).value_or("")));
        const auto fixed = std::ranges::find(kErrorTexts, code, &ErrorText::code);
        core::BilingualText inner;
        // A known code gives its fixed text, followed by the service's message if there is one. An
        // unknown code shows the message alone, or the bare code when the message is blank.
        if (fixed != kErrorTexts.end()) {
            inner = {std::string(fixed->zh), std::string(fixed->en)};
            if (!message.empty()) inner = {inner.zh + "：" + message, inner.en + "：" + message};
        } else if (!message.empty()) {
            inner = core::BilingualText::untranslated(message);
        } else {
            inner = {"错误码 " + code, "error code " + code};
        }
        return std::unexpected(core::Error::bad_input(
            {"百度图片翻译失败：" + inner.zh, "Baidu image translation failed: " + inner.en}));
    }
    // The image may sit inside a "data" object or at the top level. A "data" that is not an object
    // is ignored, and a "data" object without the image still falls back to the top level.
    const auto data = value.is_object() ? value.find("data") : value.end();
    const nlohmann::json& container = data != value.end() && data->is_object() ? *data : value;
    std::optional<std::string> image = text_field(container, {"paste_img", "pasteImg"});
    if (!image) image = text_field(value, {"paste_img", "pasteImg"});
    if (!image || trim_white_space(*image).empty())
        return std::unexpected(failed("百度没有返回贴合图；请确认已开通「图片翻译 V2.0」",
                                      "Baidu returned no rendered image; make sure Picture Translation V2.0 is enabled"));
    return *image;
}

core::Result<image::BgraImage> decode_paste_image(std::string_view text, std::uint32_t width, std::uint32_t height) {
    const auto undecodable = [] { return failed("百度返回的贴合图无法解码", "Cannot decode the image returned by Baidu"); };
    text = trim_white_space(text);
    // Drops a data-URL header up to and including its first comma, leaving only the base64 part.
    if (text.starts_with("data:") && text.find(',') != std::string_view::npos) text.remove_prefix(text.find(',') + 1);
    const auto bytes = core::decode_base64_lenient(text);
    if (!bytes) return std::unexpected(undecodable());
    // The service draws into the picture it was sent; four times its pixels is ample room.
    const auto [sent_width, sent_height] = scaled_size(width, height, first_factor(width, height));
    // In bytes: 4 per pixel times the fourfold room makes 16. A 20 × 100 capture is sent as 30 ×
    // 150, so the budget is 16 × 4500 = 72,000 bytes. The larger of both sizes counts, because a
    // big capture is shrunk before sending. The products are taken in 64 bits so that two large
    // sides cannot wrap.
    const std::uint64_t budget = std::min<std::uint64_t>(
        image::kDecodeCeiling, 16 * std::max<std::uint64_t>(std::uint64_t{sent_width} * sent_height, std::uint64_t{width} * height));
    image::DecodeRequest request;
    request.bytes = *bytes;
    request.capacity = bytes->size();
    request.output_budget = budget;
    auto decoded = image::decode_image_source(request, {});
    if (!decoded) return std::unexpected(undecodable());
    image::BgraImage picture = std::move(decoded->pixels);
    // The service may answer at the size it was sent, which differs from the capture after
    // scaling; callers rely on getting exactly width × height.
    if (picture.width != width || picture.height != height) {
        BRIVANTA_TRY(picture, image::resize_bgra_image(picture, width, height, true, kResizeLimits, {}));
    }
    for (std::size_t i = 3; i < picture.pixels.size(); i += 4) picture.pixels[i] = 255;
    return picture;
}

core::Result<image::BgraImage> translate_picture_with_baidu(const ChatClientOptions& options, std::string_view host,
                                                            const BaiduCredentials& credentials,
                                                            const image::BgraImage& source, std::string_view target,
                                                            const core::CancelToken& cancel) {
    const std::uint32_t width = std::max(source.width, 1U), height = std::max(source.height, 1U);
    // Raising the sides to 1 makes an empty capture fail here too: it would need 4 bytes and has
    // none.
    if (source.pixels.size() != std::uint64_t{width} * height * 4)
        return std::unexpected(failed("没有可翻译的图片", "No image to translate"));
    BRIVANTA_TRY(const auto jpeg, prepare_baidu_jpeg(source));
    const HttpExchange exchange{true, std::string(host) + std::string(kBaiduPicturePath),
                                build_baidu_picture_body(credentials, core::encode_base64(jpeg), baidu_target_code(target)),
                                credentials.api_key, std::chrono::seconds(60)};
    std::string body;
    const ReplyReader reader{[&body](std::string_view, std::string_view bytes) {
                                 // Checked before appending, so `body` never grows past the limit;
                                 // returning false asks for the transfer to stop.
                                 if (body.size() + bytes.size() > kReplyLimit) return false;
                                 body.append(bytes);
                                 return true;
                             },
                             [&cancel] { return !cancel.is_cancelled(); }};
    const ExchangeOutcome outcome = perform_exchange(options, exchange, reader);
    // Tested before the outcome, so a cancelled transfer is reported as cancelled and not as a
    // read or connection failure.
    if (cancel.is_cancelled()) return std::unexpected(core::Error::cancelled());
    const auto read_failed = [] { return failed("读取百度翻译结果失败", "Failed to read the Baidu result"); };
    using Kind = ExchangeOutcome::Kind;
    switch (outcome.kind) {
    case Kind::completed:
        if (!settings::is_valid_utf8(body)) return std::unexpected(read_failed());
        break;
    case Kind::stopped: return std::unexpected(read_failed());
    case Kind::proxy_unusable:
        return std::unexpected(
            core::Error::unavailable({"无法配置网络代理，请检查设置", "Cannot configure the network proxy; check settings"}));
    case Kind::plain_http_refused:
    case Kind::transport_failure:
        return std::unexpected(failed("无法连接百度翻译服务；请检查网络或代理", "Cannot reach Baidu Translate; check network or proxy"));
    case Kind::http_error: {
        BRIVANTA_TRY_VOID(parse_baidu_picture_reply(outcome.error_body));
        const std::string status = std::to_string(outcome.status);
        return std::unexpected(failed("百度图片翻译返回 HTTP " + status, "Baidu image translation returned HTTP " + status));
    }
    }
    BRIVANTA_TRY(const std::string paste, parse_baidu_picture_reply(body));
    return decode_paste_image(paste, width, height);
}

}  // namespace brivanta::translate

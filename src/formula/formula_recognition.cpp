/*
 * Runs one recognition from selection to result: the picture is encoded, wrapped in a JSON request
 * and posted, and the reply is gathered in memory before it is parsed as a whole. The reader's
 * callbacks and the code after the post share local state, namely the reply bytes, the media type
 * and a flag for oversize. That flag and the cancel token are examined before the transport's own
 * result, so the caller learns the real reason for a stop. The token is checked again after each
 * costly step.
 */
#include "formula/formula_recognition.hpp"

#include <nlohmann/json.hpp>

#include "core/base64.hpp"
#include "formula/formula_picture.hpp"
#include "settings/service_profiles.hpp"
#include "translate/chat_client.hpp"

namespace brivanta::formula {
namespace {

// The transcription asked of the service; the backslashes are LaTeX's own.
constexpr std::string_view kPrompt =
    "只转写图像中可见的文字、数学公式和表格，按原有阅读顺序输出Markdown，不加解释或包裹全文的代码围栏。"
    "普通文字保持原文和段落；行内公式用\\( ... \\)，独立公式用\\[ ... \\]，内部使用可直接排版的LaTeX；"
    "表格使用Markdown表格。保留全部符号、上下标、分数、根号、矩阵各格、多行顺序和可见样式；保留中文。"
    "不得求解、化简、纠错、补全或翻译，不得依据常见公式猜测模糊内容。"
    "标签必须直接附着于对应的可见数学对象，不要用空白hspace作为underbrace/overbrace的基底。"
    "无法辨认的单个数学字符用\\text{?}占位。";

// Whether the reply's media type (up to the first ";") names an event stream.
bool is_event_stream(std::string_view content_type) {
    // Without a media type the reply is treated as one whole JSON document.
    if (content_type.empty()) return false;
    // Parameters are cut off first, so "text/event-stream; charset=utf-8" is judged by
    // "text/event-stream". With no semicolon, find gives npos and substr keeps everything.
    return content_type.substr(0, content_type.find(';')).find("event-stream") != std::string_view::npos;
}

}  // namespace

std::string build_formula_request_body(const translate::TranslationService& service,
                                       std::span<const std::uint8_t> png) {
    const bool deepseek = settings::is_deepseek_endpoint(service.endpoint);
    // Members in a fixed order: ordered_json keeps them as inserted.
    nlohmann::ordered_json image_url;
    // The picture travels inside the JSON itself, and base64 makes it about a third longer than
    // the PNG.
    image_url["url"] = "data:image/png;base64," + core::encode_base64(png);
    image_url["detail"] = deepseek ? "original" : "high";
    nlohmann::ordered_json text_part;
    text_part["type"] = "text";
    text_part["text"] = kPrompt;
    nlohmann::ordered_json image_part;
    image_part["type"] = "image_url";
    image_part["image_url"] = std::move(image_url);
    nlohmann::ordered_json message;
    message["role"] = "user";
    // The instruction comes before the image in the same user message. array() states that a list
    // is wanted, rather than leaving the braces to be interpreted as an object or a single value.
    message["content"] = nlohmann::ordered_json::array({std::move(text_part), std::move(image_part)});
    nlohmann::ordered_json body;
    body["model"] = service.model;
    body["temperature"] = 0;
    body["max_tokens"] = 4096;
    body["stream"] = true;
    // Usage figures can arrive in a chunk whose "choices" list is empty; the stream parser passes
    // over such chunks.
    body["stream_options"] = {{"include_usage", true}};
    body["messages"] = nlohmann::ordered_json::array({std::move(message)});
    // The member is added for DeepSeek endpoints only, so other services never see it.
    if (deepseek) body["thinking"] = {{"type", "disabled"}};
    return body.dump();
}

core::Result<FormulaResult> recognize_formula(const translate::ChatClientOptions& options,
                                              const translate::TranslationService& service,
                                              const image::BgraImage& selection,
                                              const core::CancelToken& cancel) {
    BRIVANTA_TRY(const auto png, formula_picture_png(selection, cancel));
    BRIVANTA_TRY_VOID(cancel.check());
    const std::string body = build_formula_request_body(service, png);
    BRIVANTA_TRY_VOID(cancel.check());

    std::string reply;
    std::string content_type;
    bool first = true;
    bool too_large = false;
    translate::ReplyReader reader;
    // The lambda captures locals by reference, so they must outlive the post below. Returning
    // false asks for no more data.
    reader.on_body = [&](std::string_view type, std::string_view bytes) {
        // The type given with the first piece decides how the whole reply is parsed. If no piece
        // arrives it stays empty, and the empty reply then fails as invalid JSON.
        if (first) content_type = type;
        first = false;
        if (cancel.is_cancelled()) return false;
        // Tested before appending, so the buffer never grows past the limit; a reply of exactly
        // 2,097,152 bytes is still accepted.
        if (reply.size() + bytes.size() > kFormulaReplyLimit) {
            too_large = true;
            return false;
        }
        reply.append(bytes);
        return true;
    };
    reader.keep_going = [&cancel] { return !cancel.is_cancelled(); };
    auto sent = translate::post_chat_completion(options, service, body, reader);
    // Checked ahead of `sent`, because the callback itself broke off the transfer and any
    // transport error would hide the reason. Cancellation comes next for the same purpose.
    if (too_large) {
        return core::Error::budget({"公式服务返回的数据过大", "The formula response is too large"});
    }
    BRIVANTA_TRY_VOID(cancel.check());
    if (!sent) return sent.error();

    BRIVANTA_TRY(const FormulaReply parsed, parse_formula_reply(reply, is_event_stream(content_type)));
    FormulaResult result = finish_formula_text(parsed);
    BRIVANTA_TRY_VOID(cancel.check());
    return result;
}

}  // namespace brivanta::formula

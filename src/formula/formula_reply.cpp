/*
 * Parses a chat completion, whole or streamed, into one reply and derives from it the source text
 * and a warning note. Both forms share the JSON helpers, which answer with null or none when a
 * member is missing or has the wrong type. The whole form treats such a gap as an error, while the
 * stream skips it because many chunks carry no text. Finishing never fails: a doubtful reply keeps
 * its text and gains a note instead.
 */
#include "formula/formula_reply.hpp"

#include <array>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/utf8.hpp"
#include "core/utf8.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::formula {
namespace {

constexpr std::size_t kNoteFreeBytes = 65'536;
// In valid UTF-8 this limit is the tighter one, since 16,000 characters take at most 64,000 bytes.
// The byte test just settles very long text without counting.
constexpr std::size_t kNoteFreeCharacters = 16'000;
constexpr std::string_view kFence = "```";

core::Error invalid_data() {
    return core::Error::bad_input({"公式服务返回的数据无效", "The formula service returned invalid data"});
}

// A failed parse yields a discarded value, which is not an object, so it also ends in null here.
// The pointer refers into `value` and is good only while that lives.
const nlohmann::json* first_choice(const nlohmann::json& value) {
    if (!value.is_object()) return nullptr;
    const auto choices = value.find("choices");
    if (choices == value.end() || !choices->is_array() || choices->empty()) return nullptr;
    return &choices->front();
}

// The string member `key` of an object, or none.
std::optional<std::string> string_member(const nlohmann::json& value, const char* key) {
    if (!value.is_object()) return std::nullopt;
    const auto found = value.find(key);
    // A JSON null counts as absent, so "finish_reason": null in the middle of a stream leaves an
    // earlier reason alone.
    if (found == value.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

core::Result<FormulaReply> parse_whole(std::string_view body) {
    // The false turns exceptions off: malformed text gives a discarded value, which first_choice
    // rejects.
    const auto value = nlohmann::json::parse(body, nullptr, false);
    const nlohmann::json* choice = first_choice(value);
    if (choice == nullptr || !choice->is_object()) return invalid_data();
    const auto message = choice->find("message");
    if (message == choice->end()) return invalid_data();
    auto content = string_member(*message, "content");
    if (!content) return invalid_data();
    // A missing finish reason is accepted here and leads to a note in finish_formula_text.
    return FormulaReply{std::move(*content), string_member(*choice, "finish_reason"), false};
}

// One event of a stream; true once it was the end marker.
core::Result<bool> take_event(const std::string& payload, FormulaReply& reply) {
    // The marker is not JSON, so it has to be recognised before parsing.
    if (payload == "[DONE]") return true;
    const auto value = nlohmann::json::parse(payload, nullptr, false);
    if (value.is_discarded()) return invalid_data();
    // An error inside the stream fails the whole reply, even when earlier events already delivered
    // text.
    if (value.is_object() && value.contains("error")) {
        return core::Error::unavailable({"公式服务未能完成请求，请稍后重试",
                                         "The formula service could not complete the request; try again later"});
    }
    if (const nlohmann::json* choice = first_choice(value)) {
        if (choice->is_object()) {
            const auto delta = choice->find("delta");
            if (delta != choice->end()) {
                // Chunks that carry only a role, or no text, add nothing and are not errors.
                if (auto piece = string_member(*delta, "content")) reply.content += *piece;
            }
            if (auto reason = string_member(*choice, "finish_reason")) reply.finish_reason = std::move(reason);
        }
    }
    return false;
}

core::Result<FormulaReply> parse_stream(std::string_view body) {
    FormulaReply reply;
    std::vector<std::string> pending;
    std::vector<std::string_view> lines;
    for (std::size_t at = 0;;) {
        const auto end = body.find('\n', at);
        std::string_view line = body.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // Accepts CRLF line ends as well as LF.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    // The end of the text counts as one more blank line.
    lines.emplace_back();
    for (const std::string_view line : lines) {
        if (line.starts_with("data:")) {
            std::string_view data = line.substr(5);
            while (!data.empty() && (data.front() == ' ' || data.front() == '\t')) data.remove_prefix(1);
            // Data lines are collected until a blank line, since one event may span several of
            // them.
            pending.emplace_back(data);
            continue;
        }
        // Lines with other content, such as "event:" fields or ":" comments, are skipped without
        // ending the event. Blank lines with nothing pending are skipped too.
        if (!settings::trim_unicode(line).empty() || pending.empty()) continue;
        std::string payload;
        // Data lines of one event are joined by newlines: "a" and "b" become "a\nb", with none at
        // the end.
        for (std::size_t i = 0; i < pending.size(); ++i) payload += (i == 0 ? "" : "\n") + pending[i];
        pending.clear();
        BRIVANTA_TRY(const bool done, take_event(payload, reply));
        // Anything after the marker is ignored, and `incomplete` keeps its false.
        if (done) return reply;
    }
    // Reached only without the marker. A finish reason is then enough to count the stream as
    // ended.
    reply.incomplete = !reply.finish_reason.has_value();
    return reply;
}

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // Only ASCII letters change, so the bytes of multi-byte characters stay intact whatever
        // the locale.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The body of a fenced block that is the whole text, when its info string names Markdown or
// LaTeX and no other fence stands inside.
std::optional<std::string> fenced_body(std::string_view t) {
    // The text must already be trimmed, or leading blanks would hide the fence. For
    // "```latex\nx^2\n```" the info string is "latex", the rest is "x^2\n```" and the result is
    // "x^2".
    if (!t.starts_with(kFence)) return std::nullopt;
    const auto line_end = t.find('\n', kFence.size());
    if (line_end == std::string_view::npos) return std::nullopt;
    static constexpr std::array<std::string_view, 6> kInfo{"", "md", "tex", "math", "latex", "markdown"};
    const std::string info = ascii_lower(settings::trim_unicode(t.substr(kFence.size(), line_end - kFence.size())));
    if (std::find(kInfo.begin(), kInfo.end(), info) == kInfo.end()) return std::nullopt;
    std::string_view rest = t.substr(line_end + 1);
    // An empty block has no newline of its own before the closing fence, so the test below would
    // miss it. The empty result later earns the "no content" note.
    if (rest == kFence) return std::string();
    if (!rest.ends_with("\n```")) return std::nullopt;
    // Four characters go: the newline and the three backticks.
    std::string_view body = rest.substr(0, rest.size() - 4);
    if (body.ends_with('\r')) body.remove_suffix(1);
    // A further fence means several blocks or a nested one, where removing the outer marks would
    // leave unpaired ones; the reply is then kept as it is.
    if (body.find(kFence) != std::string_view::npos) return std::nullopt;
    return std::string(body);
}

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    // Each character has one byte that is not a continuation, so "x中" counts 2 for its 4 bytes.
    for (const char c : text) count += core::is_utf8_continuation(c) ? 0u : 1u;
    return count;
}

}  // namespace

core::Result<FormulaReply> parse_formula_reply(std::string_view body, bool stream) {
    // Checked once for both forms, before any splitting or JSON parsing.
    if (!core::json::is_valid_utf8(body)) return invalid_data();
    return stream ? parse_stream(body) : parse_whole(body);
}

FormulaResult finish_formula_text(const FormulaReply& reply) {
    std::string_view t = settings::trim_unicode(reply.content);
    while (t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);
    // Trimmed again because blanks may have stood behind the byte order mark.
    t = settings::trim_unicode(t);

    FormulaResult result;
    result.reply_text = reply.content;
    // Trimming only serves to find the fence. Without one, the source is the content exactly as
    // received, blanks included.
    result.source = fenced_body(t).value_or(reply.content);
    if (reply.content.size() > kNoteFreeBytes || character_count(reply.content) > kNoteFreeCharacters) {
        result.note = core::BilingualText{"识别结果过长，已保留完整源文，请分段校对",
                                          "The result is too long; the full source is preserved for review in smaller parts"};
    } else if (settings::trim_unicode(result.source).empty()) {
        result.note = core::BilingualText{"未识别到内容，请检查选区后重试",
                                          "No content was recognized; check the selection and retry"};
    }
    // The finish notes are set last and replace a length or emptiness note, so a truncated reply
    // that is also too long reports the truncation. An absent reason equals neither "length" nor
    // "stop" and therefore gets the "did not finish normally" note.
    if (reply.finish_reason == "length") {
        result.note = core::BilingualText{"公式输出已截断，请缩小选区或补全后校对",
                                          "The formula was truncated; select a smaller area or complete and review it"};
    } else if (reply.finish_reason != "stop" || reply.incomplete) {
        result.note = core::BilingualText{"公式结果未正常结束，请校对或重试",
                                          "The formula response did not finish normally; review or retry"};
    }
    return result;
}

}  // namespace brivanta::formula

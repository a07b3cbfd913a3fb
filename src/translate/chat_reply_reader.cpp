/*
 * Collects reply bytes across feed() calls and settles the result in finish(). The first call's
 * content type fixes the route: a whole reply just accumulates, while a stream is cut into lines
 * that take_line parses into the shared state. A failure, a cancel or the end mark makes later
 * feed() calls return false, and finish() reports failure before cancel.
 */
#include "translate/chat_reply_reader.hpp"

#include "core/utf8.hpp"
#include "settings/text_rules.hpp"
#include "translate/run_messages.hpp"
#include "translate/text_characters.hpp"

namespace brivanta::translate {

namespace {

constexpr std::size_t kErrorEventCharacters = 240;

}  // namespace

ChatReplyReader::ChatReplyReader(TranslationService service, std::function<bool(std::string_view)> on_content)
    : service_(std::move(service)), on_content_(std::move(on_content)) {}

bool ChatReplyReader::feed(std::string_view content_type, std::string_view bytes) {
    if (failure_ || cancelled_ || state_.done) return false;
    if (!started_) {
        started_ = true;
        stream_ = content_type.find("event-stream") != std::string_view::npos;
    }
    if (!stream_) {
        if (buffer_.size() + bytes.size() > kWholeBytes) {
            failure_ = translation_read_failed_error();
            return false;
        }
        buffer_.append(bytes);
        return true;
    }
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        // The newline counts towards the line limit. For "data: x\nda" the first pass takes 8
        // bytes and handles that line; "da" then waits in the buffer for the next call.
        const std::size_t take = end == std::string_view::npos ? bytes.size() : end + 1;
        if (buffer_.size() + take > kLineBytes) {
            failure_ = translation_read_failed_error();
            return false;
        }
        buffer_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (end == std::string_view::npos) break;
        const std::string line = std::move(buffer_);
        buffer_.clear();
        if (!take_line(line)) return false;
    }
    return true;
}

bool ChatReplyReader::take_line(std::string_view line) {
    // Checked on complete lines, because a network chunk may split a multi-byte character.
    if (!settings::is_valid_utf8(line)) {
        failure_ = translation_read_failed_error();
        return false;
    }
    const std::size_t before = state_.content.size();
    if (auto parsed = parse_chat_stream(line, state_); !parsed) {
        auto message = parsed.error().message();
        // Redacted before shortening, so that a key cut by the limit cannot slip through
        // unmatched. The error keeps its kind.
        for (std::string* half : {&message.zh, &message.en})
            *half = std::string(core::utf8_prefix(redact_secrets_in_error(service_, *half), kErrorEventCharacters));
        failure_ = core::Error(parsed.error().kind(), std::move(message));
        return false;
    }
    if (state_.content.size() > kContentBytes) {
        failure_ = translation_read_failed_error();
        return false;
    }
    // The callback gets the whole visible text so far, not the new piece, and an empty view while
    // reasoning is still open.
    if (state_.content.size() != before) {
        const std::string_view visible = strip_think_sections(state_.content);
        if (!on_content_(visible.substr(leading_white_space(visible).size()))) {
            cancelled_ = true;
            return false;
        }
    }
    return !state_.done;
}

core::Result<std::string> ChatReplyReader::finish() {
    if (failure_) return std::unexpected(*failure_);
    if (cancelled_) return std::unexpected(translation_cancelled_error());
    if (!stream_) {
        if (!settings::is_valid_utf8(buffer_)) return std::unexpected(translation_read_failed_error());
        return parse_chat_completion_reply(buffer_);
    }
    // The last line may lack its newline, such as a closing "data: [DONE]". The return value of
    // take_line is not needed, as the two checks after it cover failure and cancel.
    if (!state_.done && !buffer_.empty()) {
        const std::string line = std::move(buffer_);
        buffer_.clear();
        take_line(line);
        if (failure_) return std::unexpected(*failure_);
        if (cancelled_) return std::unexpected(translation_cancelled_error());
    }
    return chat_incomplete_message(state_);
}

}  // namespace brivanta::translate

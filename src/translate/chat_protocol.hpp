#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "translate/translation_service.hpp"

// The wire forms of a chat-completions exchange: the request body with its fixed prompts, whole
// replies, server-sent events, and the service's error replies turned into one message each.
namespace brivanta::translate {

enum class PayloadMode : bool { plain, cells };

std::string build_chat_request_body(const TranslationService& service, std::string_view payload,
                                    std::string_view target, bool stream, PayloadMode mode);

struct ChatStreamState {
    std::string content;
    std::optional<std::string> finish_reason;
    bool done = false;
};

// The reply text of a whole (not streamed) reply body.
core::Result<std::string> parse_chat_completion_reply(std::string_view body);
// Takes in one line of an event stream.
core::Result<void> parse_chat_stream(std::string_view line, ChatStreamState& state);
// The reply text once the stream has ended, or why it is no complete reply.
core::Result<std::string> chat_incomplete_message(const ChatStreamState& state);

// The reply without its reasoning section.
std::string_view strip_think_sections(std::string_view text);
core::Result<void> check_finish_reason(const std::optional<std::string>& reason);

core::BilingualText http_error_message(long status, std::string_view body);
// The text with the service's key and anything that looks like a bearer token or a secret key
// replaced by "[redacted]".
std::string redact_secrets_in_error(const TranslationService& service, std::string_view text);

}  // namespace brivanta::translate

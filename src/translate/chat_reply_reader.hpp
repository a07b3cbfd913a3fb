#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "translate/chat_protocol.hpp"
#include "translate/translation_service.hpp"

// Reads the body of a chat reply as it arrives: a server-sent-event stream line by line, or a
// whole JSON reply, with every accumulation bounded.
namespace brivanta::translate {

class ChatReplyReader {
public:
    static constexpr std::size_t kLineBytes = 65536;
    static constexpr std::size_t kContentBytes = 1024 * 1024;
    static constexpr std::size_t kWholeBytes = 10 * 1024 * 1024;

    // `on_content` sees the streamed content so far after each line that changed it; false stops
    // the reading as cancelled. The service redacts the stream's error events.
    ChatReplyReader(TranslationService service, std::function<bool(std::string_view)> on_content);

    // The next bytes of the body; false once reading should stop (an error, the end event, or a
    // stop asked for by `on_content`).
    bool feed(std::string_view content_type, std::string_view bytes);

    // The reply text once the body has ended or the reading stopped.
    core::Result<std::string> finish();

    // Whether the reader itself ended the reading (an error, the end event, a stop of
    // `on_content`), rather than the body's end or the caller.
    bool stopped() const { return failure_.has_value() || cancelled_ || state_.done; }

private:
    bool take_line(std::string_view line);

    TranslationService service_;
    std::function<bool(std::string_view)> on_content_;
    bool started_ = false;
    bool stream_ = false;
    bool cancelled_ = false;
    std::string buffer_;
    ChatStreamState state_;
    std::optional<core::Error> failure_;
};

}  // namespace brivanta::translate

#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "translate/chat_transport.hpp"
#include "translate/translation_service.hpp"

namespace brivanta::translate {

// Sends one chat request and reads its reply, whole or streamed, to the reply text. `on_content`
// sees the streamed content so far (false stops as cancelled); `keep_going` is polled while the
// exchange waits and ends it as cancelled.
core::Result<std::string> exchange_chat_reply(const ChatClientOptions& options, const TranslationService& service,
                                              const std::string& body,
                                              std::function<bool(std::string_view)> on_content,
                                              std::function<bool()> keep_going);

}  // namespace brivanta::translate

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "translate/chat_transport.hpp"
#include "translate/translation_service.hpp"

// Requests to a chat-completions service: a completion (its reply body goes to the caller's
// reader) and the list of the models it offers. Blocking; worker threads only.
namespace brivanta::translate {

// The short text naming a failed transfer, as the connection messages quote it.
core::BilingualText transport_failure_reason(ocr::ppocr::RequestFailure failure);

// POSTs `body` to the endpoint's "/chat/completions". A reader that stops the transfer gets a
// cancelled error back; service errors come as their one message.
core::Result<void> post_chat_completion(const ChatClientOptions& options, const TranslationService& service,
                                        const std::string& body, const ReplyReader& reader);

// The model ids of the endpoint's "/models", in reply order without repeats.
core::Result<std::vector<std::string>> list_service_models(const ChatClientOptions& options,
                                                           std::string_view endpoint, std::string_view api_key);

// The model list of a "/models" reply body.
core::Result<std::vector<std::string>> parse_model_list(std::string_view body);

}  // namespace brivanta::translate

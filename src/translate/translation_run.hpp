#pragma once

#include <string>
#include <string_view>

#include "core/error.hpp"
#include "translate/chat_transport.hpp"
#include "translate/partial_text_sink.hpp"
#include "translate/prepared_translation.hpp"
#include "translate/translation_service.hpp"

// One text translated through the configured chat service: protected, sent, read whole or as a
// stream and restored, or refused with one message while the caller keeps the source.
namespace brivanta::translate {

inline constexpr std::size_t kTranslationTextCharacters = 12000;

// Refuses an empty text and one over 12,000 characters.
core::Result<void> check_translation_text(std::string_view text);

// Blocking; bounded by the request's deadline.
core::Result<std::string> translate_text(const ChatClientOptions& options, const TranslationService& service,
                                         std::string_view text);

// As `translate_text`, streamed: partial texts with the protected spans already put back go
// through `sink`; the run stops as cancelled once the sink's receiver has gone.
core::Result<std::string> translate_text_streaming(const ChatClientOptions& options,
                                                   const TranslationService& service, std::string_view text,
                                                   PartialTextSink& sink);

// What a reply so far shows: the protected spans restored, ending before a marker still arriving
// or damaged. Empty for tables.
std::string stream_preview(const PreparedTranslation& prepared, std::string_view partial);

}  // namespace brivanta::translate

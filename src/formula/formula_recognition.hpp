#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "formula/formula_reply.hpp"
#include "image/bgra_image.hpp"
#include "translate/chat_transport.hpp"
#include "translate/translation_service.hpp"

// Formula recognition: a selection sent to the vision chat service the settings choose, its
// reply read back as Markdown with LaTeX formulas. Blocking; one worker thread per recognition.
namespace brivanta::formula {

// The largest reply body read.
inline constexpr std::size_t kFormulaReplyLimit = 2'097'152;

// The chat-completions body asking for a transcription of the PNG: streamed, temperature 0, at
// most 4096 tokens, the image as a data URL ("detail" "original" and thinking disabled for
// DeepSeek, "high" elsewhere).
std::string build_formula_request_body(const translate::TranslationService& service,
                                       std::span<const std::uint8_t> png);

// The selection's formulas and text as the service transcribes them. Errors: the area and picture
// messages, the chat client's own, a body over 2 MiB, an invalid reply, or the cancelled error
// at the next check after `cancel` fired (an answer arriving after it is dropped).
core::Result<FormulaResult> recognize_formula(const translate::ChatClientOptions& options,
                                              const translate::TranslationService& service,
                                              const image::BgraImage& selection,
                                              const core::CancelToken& cancel);

}  // namespace brivanta::formula

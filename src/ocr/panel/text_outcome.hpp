#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core/bilingual_text.hpp"

// How a finished text recognition is classified before the capture window installs it.
namespace brivanta::ocr {

enum class TextOutcomeKind : std::uint8_t { Checked = 0, Unchecked = 1, Message = 2 };

struct TextOutcome {
    TextOutcomeKind kind = TextOutcomeKind::Message;
    // The text for Checked and Unchecked.
    std::string text;
    // The message for Message.
    core::BilingualText message;
};

struct TextOutcomeError {
    core::BilingualText message;
};

// An error gives its message; without the check the text is Unchecked; with it, a content that
// changed during recognition drops the text with a message, and a blank text is Unchecked.
TextOutcome classify_text_outcome(std::variant<std::string, TextOutcomeError> outcome, bool check_requested,
                                  bool content_current);

}  // namespace brivanta::ocr

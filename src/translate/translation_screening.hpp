#pragma once

#include <cstdint>
#include <string_view>

#include "ocr/ocr_result.hpp"

namespace brivanta::translate {

// Why a recognised block is or is not sent to translation; the numbers are stored, append only.
enum class TranslationTextKind : std::uint8_t {
    NumbersOrSymbols = 0,
    CodeOrLinks = 1,
    AlreadyInTargetLanguage = 2,
    RotatedOrVertical = 3,
    Translate = 4,
};

struct TranslationBlock {
    std::string_view text;
    bool skewed = false;
};

// True when the quad is not a plain left-to-right line.
bool quad_is_skewed(const ocr::OcrQuad& quad);

TranslationTextKind classify_text_for_translation(const TranslationBlock& block,
                                                  std::string_view target_language);

} // namespace brivanta::translate

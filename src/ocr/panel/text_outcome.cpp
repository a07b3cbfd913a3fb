/*
 * Sorts a finished recognition into checked text, unchecked text or a message, testing for an
 * error first, then whether a check was asked for, then whether the content is still current.
 */
#include "ocr/panel/text_outcome.hpp"

#include "ocr/graphemes.hpp"

namespace brivanta::ocr {

TextOutcome classify_text_outcome(std::variant<std::string, TextOutcomeError> outcome, bool check_requested,
                                  bool content_current) {
    if (auto* error = std::get_if<TextOutcomeError>(&outcome)) return {TextOutcomeKind::Message, {}, error->message};
    auto& text = std::get<std::string>(outcome);
    if (!check_requested) return {TextOutcomeKind::Unchecked, std::move(text), {}};
    if (!content_current) {
        return {TextOutcomeKind::Message,
                {},
                {"识别期间截图范围或内容已改变，请重新识别文字",
                 "The capture area or content changed during recognition; recognize the text again"}};
    }
    // Blankness is tested before the move on the next line empties the string.
    const bool blank = text.empty() || is_white_space(text);
    return {blank ? TextOutcomeKind::Unchecked : TextOutcomeKind::Checked, std::move(text), {}};
}

}  // namespace brivanta::ocr

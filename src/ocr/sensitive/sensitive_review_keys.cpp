/*
 * Maps key names, compared exactly, to review commands and formats the count of ticked matches.
 */
#include "ocr/sensitive/sensitive_review_keys.hpp"

#include <string>

namespace brivanta::ocr {

ReviewCommand decode_sensitive_review_key(std::string_view key, ReviewKeyModifiers m) {
    if (key == "a" && m.control && !m.shift && !m.alt && !m.platform && !m.function) return ReviewCommand::SelectAll;
    // Beyond this test only unmodified keys remain, so a plain "a" falls through to NotAReviewKey.
    if (m.control || m.alt || m.shift || m.platform || m.function) return ReviewCommand::NotAReviewKey;
    if (key == "up") return ReviewCommand::Previous;
    if (key == "down") return ReviewCommand::Next;
    if (key == "home") return ReviewCommand::First;
    if (key == "end") return ReviewCommand::Last;
    if (key == "space") return ReviewCommand::Toggle;
    if (key == "escape") return ReviewCommand::Cancel;
    return ReviewCommand::NotAReviewKey;
}

// Relies on the enumerator order, with the focus moves at 0 to 3. A repeating Toggle would flip
// the box back and forth while held.
bool review_command_repeats(ReviewCommand command) { return static_cast<std::uint8_t>(command) <= 3; }

core::BilingualText sensitive_selected_count_text(std::uint64_t ticked) {
    const auto n = std::to_string(ticked);
    return {"已选 " + n + " 项；取消不会改图", n + " selected; cancel keeps image"};
}

}  // namespace brivanta::ocr

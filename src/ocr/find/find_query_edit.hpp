#pragma once

#include <string>
#include <string_view>

// Typing into a find bar's query field, the same in the capture window and on pins: which key
// text is typed text, and Backspace taking the last grapheme back out.
namespace brivanta::ocr {

// Non-empty text without control characters, from a key pressed without Ctrl, Alt, the platform
// key or Fn.
bool is_query_text(std::string_view text, bool control, bool alt, bool platform, bool function);

// Removes the last grapheme (a whole emoji or an accented letter at once); nothing when empty.
void drop_last_query_grapheme(std::string& query);

}  // namespace brivanta::ocr

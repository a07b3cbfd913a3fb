#pragma once

#include <string_view>
#include <vector>

namespace brivanta::ocr {

// The CJK characters of UTF-8 text in text order, repeats included: ideographs, CJK punctuation
// (not the ideographic space) and the full-width forms.
std::vector<char32_t> collect_cjk_characters(std::string_view text);

} // namespace brivanta::ocr

#pragma once

#include <cstdint>
#include <string_view>

#include "core/bilingual_text.hpp"

// The texts of the local line retry's popup and status lines.
namespace brivanta::ocr {

// "第3行候选 · 不替换原文" / "Line 3 candidate · keeps original" for line index 2.
core::BilingualText line_candidate_header(std::uint64_t line_index);

core::BilingualText line_retry_running_text();
core::BilingualText line_candidate_ready_text();
// "重识别失败：" / "Retry failed: " and the reason (which may be empty).
core::BilingualText line_retry_failed_text(std::string_view reason);

// The status text of a refusal kind: 0 not allowed, 1 the text changed, 3 over a limit, any other
// the line cannot be located on its own.
core::BilingualText local_retry_message(std::uint8_t kind);

}  // namespace brivanta::ocr

#pragma once

#include <cstdint>
#include <string_view>

#include "core/bilingual_text.hpp"

// The quick action steps that read the codes of the capture: copy their texts (step 6) or open
// the link one holds (step 7). UI thread only.
namespace brivanta::capture_view {

struct CaptureView;
class CaptureHost;

// "已复制二维码内容 N 字" / "Copied N QR chars", N the text's characters.
core::BilingualText copied_code_notice(std::string_view text);

// Reads the codes of the capture's output on the window's worker; the result, while it still
// belongs to the running step, is copied (then the next step runs) or its link opened. A failure
// stops the run with its text.
void run_code_step(CaptureView& view, CaptureHost& host, std::uint8_t step);

}  // namespace brivanta::capture_view

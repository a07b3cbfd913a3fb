#pragma once

#include <cstdint>

#include "capture_view/recognition/capture_recognition.hpp"
#include "core/bilingual_text.hpp"

// The quick action steps that copy what recognition found: the text (step 4) or the table with its
// tab-separated text and HTML (step 5). UI thread only.
namespace brivanta::capture_view {

// "已复制 N 字" / "Copied N chars", N the text's characters.
core::BilingualText copied_characters_notice(std::string_view text);

// Copies the outcome of the step's recognition, then advances and runs the next step; a failure,
// a blank text or a table step without a reliable table stops the run with its text.
void copy_table_quick_action(CaptureView& view, CaptureHost& host, std::uint8_t step, RecognitionOutcome outcome);

}  // namespace brivanta::capture_view

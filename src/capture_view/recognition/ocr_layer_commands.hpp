#pragma once

#include <cstdint>
#include <string>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "ui/input.hpp"

// The commands of the capture window's text layer, which its keys and the result panel's controls
// run: the four copies with their status texts, closing the result, copying the image.
namespace brivanta::capture_view {

// Byte 0 of a layer command code.
enum class OcrTextCommand : std::uint8_t {
    CopyLines = 0,
    CopyParagraphs = 1,
    CopySelection = 2,
    CopySelectionParagraphs = 3,
    ApplyMark = 4,
    ChooseMarkColor = 5,
    EditFullText = 6,
    ClosePanel = 7,
    CopyImage = 8,
    Translate = 9,
    TranslateImage = 10,
};

// Copy modes: 0 the whole text unchanged, 1 the whole text as paragraphs, 2 the selection
// unchanged, 3 the selection as paragraphs.
enum class OcrCopyOutcomeKind : std::uint8_t { Copied, NothingToCopy, Failed };
struct OcrCopyOutcome {
    OcrCopyOutcomeKind kind = OcrCopyOutcomeKind::NothingToCopy;
    core::BilingualText failure{};
};

// The text a copy of `mode` takes: none when there is nothing (blank, or no selection).
std::optional<std::string> layer_copy_text(const CaptureOcrState& state, std::uint8_t mode);
OcrCopyOutcome copy_layer_text(CaptureView& view, std::uint8_t mode, CaptureHost& host);
core::BilingualText copy_outcome_text(std::uint8_t mode, const OcrCopyOutcome& outcome);

// Runs the command; true exactly when a copy put text on the clipboard.
bool run_ocr_layer_command(CaptureView& view, std::uint64_t code, CaptureHost& host);

// The layer's keys, offered before the capture view's own; true when the key was consumed.
bool handle_ocr_layer_key(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host);

}  // namespace brivanta::capture_view

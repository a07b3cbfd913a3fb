#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/cancel_token.hpp"

// The result panel's translation of what it shows: the selected text, or every paragraph. The
// reply streams into the Translation tab; only the reply to the newest request, for the result
// still shown, is kept.
namespace brivanta::capture_view {

struct CaptureView;
class CaptureHost;

enum class PanelTranslationStatus : std::uint8_t { pending, done, failed };

struct PanelTranslation {
    std::uint64_t request = 0;
    // The recognised result the request was started on, by identity.
    const void* result = nullptr;
    PanelTranslationStatus status = PanelTranslationStatus::pending;
    std::string text;     // the translation, or the failure's text
    std::string partial;  // what a streamed reply gave so far
    core::CancelSource cancel;
};

// The panel's Translate: the selection when there is one, else every paragraph joined by a blank
// line. Whether a translation of the shown result now runs or exists.
bool translate_capture_ocr_result(CaptureView& view, CaptureHost& host);

// The translation shown for the current result, done or not.
const PanelTranslation* current_panel_translation(const CaptureView& view);

}  // namespace brivanta::capture_view

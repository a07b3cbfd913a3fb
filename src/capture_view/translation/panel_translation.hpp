#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cancel_token.hpp"
#include "ocr/table/grid.hpp"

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
    std::string text;     // the translation (a table's as tab-separated text), or the failure's text
    std::string partial;  // what a streamed reply gave so far
    // A translated table: a copy of the shown grid with its cells' texts translated.
    std::optional<ocr::TableGrid> grid;
    // The paragraphs the text was made of, by index, when it was every non-blank paragraph joined
    // by a blank line: the reply then reads back paragraph by paragraph.
    std::optional<std::vector<std::size_t>> paragraphs;
    core::CancelSource cancel;
};

// The translated paragraphs of `text` (blank lines between them), when the translation was made
// of paragraphs and the text fits them: as many pieces as paragraphs once finished, at most as
// many while the reply still streams. None otherwise.
std::optional<std::vector<std::string_view>> aligned_translation_paragraphs(const PanelTranslation& translation,
                                                                            std::string_view text, bool finished);

// The panel's Translate: a table that stands alone is translated cell by cell into a copy of its
// grid; else the selection when there is one, else the text with the table as tab-separated text,
// else every paragraph joined by a blank line. Whether a translation of the shown result now runs
// or exists. `whole` passes the selection by (the panel's "Translate all").
bool translate_capture_ocr_result(CaptureView& view, CaptureHost& host, bool whole = false);

// Copies the finished translation of the current result: a translated table as tab-separated text
// with its HTML table, else the text. False when there is none or the copy failed (the status line
// says which).
bool copy_panel_translation(CaptureView& view, CaptureHost& host);

// The translation shown for the current result, done or not.
const PanelTranslation* current_panel_translation(const CaptureView& view);

}  // namespace brivanta::capture_view

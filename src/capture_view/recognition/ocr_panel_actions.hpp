#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include "annotation/tool.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "ui/input.hpp"

// What every control of the recognition result panel carries, and how the view applies it.
namespace brivanta::capture_view {

struct OcrPanelCommand {
    std::uint64_t code = 0;
    bool then_close = false;  // after a successful copy the capture ends
    friend bool operator==(const OcrPanelCommand&, const OcrPanelCommand&) = default;
};
struct OcrPanelSelectView {
    OcrPanelView view = OcrPanelView::Paragraphs;
    friend bool operator==(const OcrPanelSelectView&, const OcrPanelSelectView&) = default;
};
struct OcrPanelSetMenu {
    bool open = false;
    friend bool operator==(const OcrPanelSetMenu&, const OcrPanelSetMenu&) = default;
};
struct OcrPanelSetShowBoxes {
    bool shown = false;
    friend bool operator==(const OcrPanelSetShowBoxes&, const OcrPanelSetShowBoxes&) = default;
};
// A press on a row of lines, with its click count and modifiers.
struct OcrPanelRowPress {
    OcrLineRange lines;
    int click_count = 1;
    ui::Modifiers modifiers;
    friend bool operator==(const OcrPanelRowPress&, const OcrPanelRowPress&) = default;
};

struct OcrPanelSetShowSource {
    bool shown = false;
    friend bool operator==(const OcrPanelSetShowSource&, const OcrPanelSetShowSource&) = default;
};

// Recognises the area again: as it was (`table` unset keeps the shown kind) or as a table.
struct OcrPanelRecognize {
    bool table = false;
    friend bool operator==(const OcrPanelRecognize&, const OcrPanelRecognize&) = default;
};

// The pointer entered (or left) a row: the panel and the layer highlight its lines.
struct OcrPanelRowHover {
    OcrLineRange lines;
    bool entered = false;
    friend bool operator==(const OcrPanelRowHover&, const OcrPanelRowHover&) = default;
};

// A button of the find bar (`ocr::FindAction`'s byte).
struct OcrPanelFind {
    std::uint8_t action = 12;
    friend bool operator==(const OcrPanelFind&, const OcrPanelFind&) = default;
};

// A control of the sensitive-text review.
enum class OcrSensitiveHit : std::uint8_t { Open = 0, Toggle = 1, Apply = 2, Cancel = 3 };
struct OcrPanelSensitive {
    OcrSensitiveHit hit = OcrSensitiveHit::Open;
    std::uint64_t index = 0;                        // Toggle: the finding
    annotation::Tool tool = annotation::Tool::Mosaic;  // Apply: Mosaic or Blur
    friend bool operator==(const OcrPanelSensitive&, const OcrPanelSensitive&) = default;
};

// The retry button of a line's row: reads the line holding [start, end) again.
struct OcrPanelRetryLine {
    std::uint64_t start = 0, end = 0;
    friend bool operator==(const OcrPanelRetryLine&, const OcrPanelRetryLine&) = default;
};

// A control of the candidate popup. `request` is the candidate the popup showed (by identity; none
// before a candidate came), so that a click meant for one never acts on the next.
enum class OcrCandidateHit : std::uint8_t { Copy = 0, Retry = 1, Discard = 2, FocusText = 3 };
struct OcrPanelCandidate {
    OcrCandidateHit hit = OcrCandidateHit::Copy;
    const void* request = nullptr;
    friend bool operator==(const OcrPanelCandidate&, const OcrPanelCandidate&) = default;
};

// A press on a cell of the table grid, by the cell's index.
struct OcrPanelTableCell {
    std::size_t index = 0;
    friend bool operator==(const OcrPanelTableCell&, const OcrPanelTableCell&) = default;
};

// "Translate all": the whole text, whatever is selected.
struct OcrPanelTranslateAll {
    friend bool operator==(const OcrPanelTranslateAll&, const OcrPanelTranslateAll&) = default;
};

// The footer's copy of the finished translation.
struct OcrPanelCopyTranslation {
    friend bool operator==(const OcrPanelCopyTranslation&, const OcrPanelCopyTranslation&) = default;
};

using OcrPanelAction = std::variant<OcrPanelCommand, OcrPanelSelectView, OcrPanelSetMenu, OcrPanelSetShowBoxes,
                                    OcrPanelRowPress, OcrPanelRowHover, OcrPanelRecognize,
                                    OcrPanelSetShowSource, OcrPanelFind, OcrPanelSensitive, OcrPanelRetryLine,
                                    OcrPanelCandidate, OcrPanelTableCell, OcrPanelCopyTranslation,
                                    OcrPanelTranslateAll>;

// Applies the action; true when the panel or the layer changed.
bool apply_ocr_panel_action(CaptureView& view, const OcrPanelAction& action, CaptureHost& host);

// Selects the text of lines [first, end): with `extend`, grown to the lines of the selection there
// was; the same range again clears it.
bool select_ocr_panel_rows(CaptureOcrState& state, OcrLineRange lines, bool extend);
// Selects the rows (unless they are the selection already) and copies them; the capture ends
// after a successful copy.
void copy_ocr_panel_rows(CaptureView& view, OcrLineRange lines, CaptureHost& host);

// A table recognition is offered while none runs and the shown result is current, unless its
// table came from the structure model.
bool can_offer_table_recognition(const CaptureView& view);

// The number of lines whose text is not blank (the panel's subtitle).
std::size_t non_blank_line_count(const CaptureOcrState& state);

}  // namespace brivanta::capture_view

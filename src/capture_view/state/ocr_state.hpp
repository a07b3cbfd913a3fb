#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "image/pixel_rect.hpp"
#include "ocr/line_filter/line_erase_plan.hpp"
#include "ocr/marks/text_mark_session.hpp"
#include "ocr/ocr_line_filter_state.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/recognition_layout.hpp"
#include "ocr/table/grid.hpp"
#include "ocr/text_layer.hpp"
#include "ocr/text_paragraphs.hpp"
#include "capture_view/state/full_text_edit.hpp"
#include "capture_view/state/ocr_line_retry.hpp"
#include "capture_view/state/ocr_overlay_parts.hpp"
#include "capture_view/state/result_click_state.hpp"
#include "capture_view/state/result_lease_cell.hpp"
#include "capture_view/translation/panel_translation.hpp"

// What the capture window keeps while it shows a recognition result: the result and the text
// layer made from it, the selection on that layer, the pointer gesture under way (one typed
// value), and the result panel's own view state. Present from the installation of a result until
// it is closed or replaced; UI thread only.
namespace brivanta::capture_view {

// The panel's views, one byte each.
enum class OcrPanelView : std::uint8_t { Lines = 0, Paragraphs = 1, Table = 2, Translation = 3 };

// Lines [first, end) of the result.
struct OcrLineRange {
    std::size_t first = 0;
    std::size_t end = 0;
    friend bool operator==(const OcrLineRange&, const OcrLineRange&) = default;
};

// The table a table recognition found in the shown result, checked at installation: its grid and
// the result's lines it was built from, ascending (none when it holds every line).
struct OcrShownTable {
    ocr::TableGrid grid;
    std::optional<std::vector<std::uint64_t>> covered_lines;
};

// The shown result and everything made from it once, at installation.
struct OcrShownResult {
    std::shared_ptr<const ocr::OcrResult> result;
    std::shared_ptr<const ocr::OcrTextLayer> layer;  // none when the text is not its lines joined
    ocr::OcrTextLayout layout;
    std::vector<ocr::TextLineSpan> line_spans;
    std::vector<ocr::TextParagraph> paragraphs;
    // The recognised area (canvas pixels) and the scene revision it was read from: a result
    // whose area moved or whose drawing changed no longer matches what is on screen.
    image::PixelRect recognised_area;
    std::uint64_t document_revision = 0;
    bool table = false;  // recognised as a table
    std::optional<OcrShownTable> grid;
};

// The selection over the layer's text (byte offsets, ordered).
class OcrLayerSelection {
public:
    const std::optional<ocr::TextLayerRange>& range() const { return range_; }
    // The keyboard's view of the same range: which end moves.
    const std::optional<ocr::TextLayerSelection>& keyboard() const { return keyboard_; }
    // Moves at every set or clear (not at the updates of a running drag or a key).
    std::uint64_t revision() const { return revision_; }
    // The drawing shows the selection only while this is set.
    bool highlight() const { return highlight_; }

    void set(ocr::TextLayerRange range) {
        ++revision_;
        highlight_ = true;
        range_ = range;
        keyboard_ = ocr::TextLayerSelection{range.start, range.end};
    }
    void clear() {
        ++revision_;
        range_.reset();
        keyboard_.reset();
    }
    // A drag or a key moved one end: the range follows without a new revision.
    void move_to(ocr::TextLayerRange range, ocr::TextLayerSelection keyboard) {
        range_ = range;
        keyboard_ = keyboard;
    }
    void show_highlight() { highlight_ = true; }

private:
    std::optional<ocr::TextLayerRange> range_;
    std::optional<ocr::TextLayerSelection> keyboard_;
    std::uint64_t revision_ = 0;
    bool highlight_ = false;
};

// How a text drag widens what the pointer passes over.
enum class OcrDragGranularity : std::uint8_t { Grapheme = 0, Word = 1, Line = 2 };

// The pointer over the layer: idle, or a text drag from its anchor range.
struct OcrLayerIdle {};
struct OcrTextDrag {
    ocr::TextLayerRange anchor_range;
    OcrDragGranularity granularity = OcrDragGranularity::Grapheme;
};
using OcrLayerGesture = std::variant<OcrLayerIdle, OcrTextDrag>;

// The result panel's view state. `change_token` moves with every change, so that whatever holds
// the old value sees one. Switching the view closes the menu and the filter popup in every case;
// opening the menu closes the filter popup, and the other way round.
class OcrPanelViewState {
public:
    explicit OcrPanelViewState(OcrPanelView view = OcrPanelView::Paragraphs) : view_(view) {}

    const std::optional<OcrLineRange>& hovered_range() const { return hovered_range_; }
    std::uint64_t change_token() const { return change_token_; }
    bool show_boxes() const { return show_boxes_; }
    bool menu_open() const { return menu_open_; }
    bool filter_popup_open() const { return filter_popup_open_; }
    OcrPanelView view() const { return view_; }

    void set_view(OcrPanelView view);
    void close_popups();
    void set_menu_open(bool open);
    void set_filter_popup_open(bool open);
    void set_boxes_visible(bool visible);
    // False when the range was already the hovered one.
    bool set_hovered_range(std::optional<OcrLineRange> range);

private:
    template <class T>
    void store(T& field, T value);

    std::optional<OcrLineRange> hovered_range_;
    std::uint64_t change_token_ = 0;
    bool show_boxes_ = false;
    bool menu_open_ = false;
    bool filter_popup_open_ = false;
    OcrPanelView view_;
};

struct CaptureOcrState {
    OcrShownResult shown;
    OcrLayerSelection selection;
    OcrLayerGesture layer_gesture = OcrLayerIdle{};
    OcrPanelViewState panel;
    // The panel's translation of this result; a new result starts without one.
    std::optional<PanelTranslation> translation;
    // The find bar and the sensitive-text review, while open.
    std::optional<CaptureFindBar> find;
    std::optional<CaptureSensitiveReview> sensitive;
    // The text marks made on this result, so that marking again toggles and every batch is one
    // undo step.
    ocr::TextMarkSession marks;
    // The cell of the shown table the user picked in the panel's grid, by its index.
    std::optional<std::size_t> selected_cell;
    // The lines filtered out of the text and the object that wipes them off the image.
    ocr::OcrLineFilterState filter{{}};
    ocr::LineEraseState erase;
    // The mark colour chosen on the mark bar (0xRRGGBB); none marks in the kind's own colour.
    std::optional<std::uint32_t> mark_colour;
    // The local retry of one line; none for a result over the retry's budgets.
    std::optional<OcrLineRetry> retry;
    // The full-text editor with the text it keeps.
    FullTextEdit full_text;
    // The editor's input lease, the press on the result waiting for its release, and the press on
    // a button of the result view; they go with the result.
    std::shared_ptr<ResultLeaseCell> lease_cell = std::make_shared<ResultLeaseCell>();
    ResultClickState result_click;
};

}  // namespace brivanta::capture_view


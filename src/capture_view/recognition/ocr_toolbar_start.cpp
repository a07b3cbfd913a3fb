#include "capture_view/recognition/ocr_toolbar_start.hpp"

#include <optional>

#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/translation/capture_image_translate.hpp"

namespace brivanta::capture_view {

namespace {

// The flyout's rows: 0 recognise text, 2 table.
std::optional<RecognitionKind> kind_of(const CaptureAction& action) {
    switch (action.kind) {
    case CaptureActionKind::RecognizeText: return RecognitionKind::Text;
    case CaptureActionKind::RecognizeTable: return RecognitionKind::Table;
    case CaptureActionKind::RecognizeMenu:
        if (action.payload == 0) return RecognitionKind::Text;
        if (action.payload == 2) return RecognitionKind::Table;
        return std::nullopt;
    default: return std::nullopt;
    }
}

}  // namespace

bool start_toolbar_recognition(CaptureView& view, const CaptureAction& action, CaptureHost& host) {
    const auto kind = kind_of(action);
    if (!kind) return false;
    const auto area = selection_rect(view);
    if (!area) {
        set_status(view, {"请先选择区域", "Select an area first"});
        return true;
    }
    // A result shown meanwhile stays until the new one replaces it.
    const bool table = *kind == RecognitionKind::Table;
    set_status(view, table ? core::BilingualText{"正在识别表格…", "Recognizing table…"}
                           : core::BilingualText{"正在本机识别文字…", "Recognizing text locally…"});
    const std::uint64_t revision = view.editing.editor().document.revision;
    (void)start_recognition_job(view, *kind, [table, area = *area, revision](CaptureView& done, CaptureHost& live_host,
                                                                            RecognitionOutcome outcome) {
        if (selection_rect(done) != area || done.editing.editor().document.revision != revision) {
            // Read from pixels the window no longer shows there.
            set_status(done, {"内容已改变，请重新识别文字", "Content changed; recognize text again"});
        } else if (!outcome) {
            set_status(done, outcome.error().message());
        } else if (outcome->result.text.empty()) {
            set_status(done, {"未识别到文字", "No text recognized"});
        } else {
            std::optional<OcrShownTable> grid;
            if (outcome->table) grid = OcrShownTable{std::move(*outcome->table), std::move(outcome->table_lines)};
            install_capture_ocr_result(done, std::move(outcome->result), table, std::move(grid));
            set_status(done, core::BilingualText::untranslated(""));
        }
        // An image translation that waited for this text goes on with it.
        continue_translation_after_recognition(done, live_host);
        live_host.redraw();
    });
    // The progress text shows at once.
    host.redraw();
    return true;
}

}  // namespace brivanta::capture_view

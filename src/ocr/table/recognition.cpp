#include "ocr/table/recognition.hpp"

#include "ocr/ocr_error.hpp"
#include "ocr/ppocr/engine.hpp"
#include "ocr/table/candidates.hpp"
#include "ocr/table/lines.hpp"
#include "ocr/table/region_search.hpp"

namespace brivanta::ocr {

namespace {

// The table-structure model has no published Linux build to pin, so its stage always ends here
// and the geometric sources decide.
core::Error table_model_unavailable() {
    return core::Error::unavailable(
        {"表格结构模型在此平台不可用",
         "The table structure model is not available on this platform"});
}

core::BilingualText model_failure_note(const core::Error& error) {
    return {"结构模型不可用，已保留文字及可用表格：" + error.message().zh,
            "Structure model unavailable; kept text and available table: " + error.message().en};
}

} // namespace

core::Result<TableRecognitionResult> recognize_table(image::BgraImage image, OcrProfile profile,
                                                     const core::Environment& environment,
                                                     const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(token.check());
    const ppocr::BgraView view{image.pixels.data(), image.pixels.size(), image.width, image.height};
    BRIVANTA_TRY(OcrResult text, ppocr::recognize_text_local(view, profile, environment, token));
    std::vector<OcrBox> text_boxes;
    for (const auto& line : text.lines) {
        if (line.box) text_boxes.push_back(*line.box);
    }
    const std::optional<RulingLineSet> rules = build_ruling_line_set(image, text_boxes);
    BRIVANTA_TRY_VOID(token.check());
    const RulingLineSet* lines = rules ? &*rules : nullptr;
    std::optional<TableCandidate> geometric;
    const auto pieces = build_text_pieces(text, PieceMode::Strict);
    auto whole = build_text_table_candidate(text, lines);
    // An aligned grid of the whole region whose first or last row holds a line spread over
    // several cells has taken in a title or a sentence beside the table: a table block found
    // without them is the better answer, when there is one.
    if (pieces && (!whole || (whole->source == TableSource::Alignment &&
                              spills_over_edge_rows(*whole, *pieces)))) {
        geometric = search_table_regions(text, *pieces, lines);
    }
    if (!geometric && whole) geometric = TableCandidate{std::move(*whole), std::nullopt};
    BRIVANTA_TRY_VOID(token.check());

    const core::Error model_error = table_model_unavailable();
    TableRecognitionResult result;
    result.note = model_failure_note(model_error);
    BRIVANTA_TRY_VOID(token.check());
    if (geometric) {
        result.table = std::move(geometric->grid);
        result.covered_lines = std::move(geometric->covered_lines);
    } else {
        result.table = lenient_table_fallback(text, lines);
    }
    BRIVANTA_TRY_VOID(token.check());
    result.ocr = std::move(text);
    return result;
}

} // namespace brivanta::ocr

/*
 * Reads the text of a BGRA image into lines and words with their places in it.
 * run_local_recognition first tries the image as one line, then falls back to detection,
 * recognition and perhaps a second detection, and ends by tightening the boxes to the ink. Both
 * roads share recognize_boxes, which runs the models side by side but assembles lines serially in
 * box order. The cancel token is tested between stages, and a cancellation is passed on where
 * other failures of an optional step are swallowed.
 */
#include "ocr/ppocr/pipeline.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/worker_pool.hpp"
#include "ocr/ink_tightening.hpp"
#include "ocr/ocr_error.hpp"
#include "ocr/ppocr/duplicate_lines.hpp"
#include "ocr/ppocr/second_pass.hpp"
#include "ocr/ppocr/single_line_strip.hpp"
#include "ocr/quad_homography.hpp"
#include "ocr/recognition_graphemes.hpp"

namespace brivanta::ocr::ppocr {

namespace {

using core::ErrorKind;

// Counted in bytes of UTF-8 text, not characters.
constexpr std::uint64_t kDetailTextBudget = 1'048'576;
// Applies to characters and to graphemes separately, not to their sum.
constexpr std::uint64_t kDetailEntryBudget = 32'768;

// Running totals of the recognition details of one pass.
struct DetailBudget {
    // Bytes of the lines seen so far, with or without detail, plus one separator before each line
    // but the first: lines of 10 and 5 bytes give 16.
    std::uint64_t text = 0;
    std::uint64_t chars = 0;
    std::uint64_t graphemes = 0;
    // Once set it stays set, so later lines get no detail however short they are.
    bool closed = false;
    bool first_line = true;
};

// Adds grapheme geometry to a line if the budgets allow; otherwise the line simply stays without
// it and nothing is reported. Call it once per line in output order, after the line's words are in
// `words`, because they are found there by line_index.
void attach_detail(DetailBudget& budget, OcrLine& line, std::uint64_t line_index,
                   const std::vector<OcrWord>& words, const LineReading& reading) {
    budget.text += line.text.size() + (budget.first_line ? 0 : 1);
    budget.first_line = false;
    if (budget.text > kDetailTextBudget) budget.closed = true;
    // Cheap tests before the costly build, with the span count as a forecast: at 32,760 characters
    // a line of 8 spans may go on, one of 9 may not.
    if (budget.closed || !reading.spans || line.text.size() > 65'536 ||
        budget.graphemes > kDetailEntryBudget - 1 ||
        budget.chars + reading.spans->size() > kDetailEntryBudget) {
        return;
    }
    // Pointers into `words`, valid only because the vector does not change during this call.
    std::vector<const OcrWord*> line_words;
    for (const auto& word : words) {
        if (word.line_index == line_index) line_words.push_back(&word);
    }
    auto detail =
        build_line_grapheme_geometry(line_index, line, line_words, *reading.spans,
                                     {reading.steps, reading.width, reading.padded_width});
    // The exact counts are known only now, so the budgets are tested again. A refused detail is
    // not charged to them.
    if (!detail || budget.chars + detail->chars.size() > kDetailEntryBudget ||
        budget.graphemes + detail->graphemes.size() > kDetailEntryBudget) {
        return;
    }
    budget.chars += detail->chars.size();
    budget.graphemes += detail->graphemes.size();
    line.detail = std::make_shared<const LineGraphemeGeometry>(std::move(*detail));
}

constexpr std::uint64_t kMaxPixels = 32'000'000;

// The product is taken in 64 bits, where two 32-bit sides cannot overflow, and the pixel limit is
// tested before the multiplication by 4. The length must match exactly, so rows carry no padding:
// 100 × 50 pixels need 20,000 bytes.
core::Result<void> check_image(const BgraView& image) {
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    if (image.width == 0 || image.height == 0 || pixels > kMaxPixels ||
        image.byte_length != pixels * 4 || !image.pixels) {
        return ocr_error(ErrorKind::bad_input, "OCR 图像尺寸或 BGRA 长度无效");
    }
    return core::ok();
}

// Empty text counts as blank too. Only these four ASCII characters are considered; a full-width
// space is not blank here.
bool is_blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// What reading one box gives: nothing when it has no usable crop.
struct BoxReading {
    std::optional<LineCrop> crop;
    LineReading reading;
};

// Runs on several threads at once, so it only reads the shared arguments and hands back everything
// it produces by value.
core::Result<BoxReading> read_box(const LineModels& models, const OcrRunOptions& options,
                                  const OcrRgbImage& image, const DetectedBox& box,
                                  const std::vector<std::string>& dictionary,
                                  const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(token.check());
    auto crop = build_line_crop(box.quad);
    // A box without a usable crop is not an error; the empty reading lets recognize_boxes pass
    // over it.
    if (!crop) return BoxReading{};
    BRIVANTA_TRY(const bool turned, classify_line_orientation(*models.classification, options,
                                                              image, *crop, models.shape, token));
    BRIVANTA_TRY(LineReading reading, recognize_line(*models.recognition, options, image, *crop,
                                                     dictionary, models.shape, token));
    // The orientation model we have (the mobile v2 classifier) calls short upright crops such as
    // "90%" or "South" turned with high confidence, and screenshots almost never hold upside-down
    // text. So a crop called turned is read both ways, and the turned reading is kept only when
    // the recogniser is surer of it.
    if (turned) {
        LineCrop flipped = *crop;
        flipped.flipped = true;
        BRIVANTA_TRY(LineReading other, recognize_line(*models.recognition, options, image, flipped,
                                                       dictionary, models.shape, token));
        // Crop and reading must change together, because recognize_boxes later maps the reading's
        // steps through this crop. On equal scores the upright reading stays.
        if (turned_reading_wins(reading, other)) {
            crop = flipped;
            reading = std::move(other);
        }
    }
    BRIVANTA_TRY_VOID(token.check());
    return BoxReading{std::move(*crop), std::move(reading)};
}

} // namespace

// Example: 40 steps over 320 padded columns with a line width of 240 give a scale of 1/30, so
// steps 6 to 12 become 0.2 to 0.4. The last character of a reading ends at step 40, which would be
// 1.33, hence the clamp. Steps and width must not be zero.
LineSection piece_section(const WordPiece& piece, const LineReading& reading) {
    // The model's steps span the padded input; the line fills only its first R of P columns.
    const double scale = static_cast<double>(reading.padded_width) /
                         (static_cast<double>(reading.steps) * static_cast<double>(reading.width));
    const double start = std::clamp(static_cast<double>(piece.first_step) * scale, 0.0, 1.0);
    const double end = std::clamp(static_cast<double>(piece.end_step) * scale, start, 1.0);
    return {start, end};
}

core::Result<RecognitionPass>
recognize_boxes(const LineModels& models, const OcrRunOptions& options, const OcrRgbImage& image,
                const std::vector<DetectedBox>& boxes, const std::vector<std::string>& dictionary,
                const core::CancelToken& token) {
    OcrResult result;
    LineScores scores;
    float lowest = 1.0f;
    std::vector<std::size_t> rejected;
    DetailBudget budget;
    const OcrBox image_rect{0, 0, image.width, image.height};
    // The model runs of the boxes are independent, so they go side by side; everything that
    // depends on the order of the lines (indexes, budgets, scores) follows in box order.
    BRIVANTA_TRY(
        auto readings,
        core::run_tasks_in_order<BoxReading>(
            "brivanta-ocr-recognize", boxes.size(), models.threads, [&](std::size_t index) {
                return read_box(models, options, image, boxes[index], dictionary, token);
            }));
    for (std::size_t index = 0; index < boxes.size(); ++index) {
        BRIVANTA_TRY_VOID(token.check());
        // Such a box is counted neither as kept nor as rejected.
        if (!readings[index].crop) continue;
        const LineCrop& crop = *readings[index].crop;
        const LineReading& reading = readings[index].reading;
        // Written as a negated comparison so that a NaN score is rejected as well.
        if (reading.chars.empty() || !(reading.score >= 0.5f)) {
            rejected.push_back(index);
            continue;
        }
        // Compares the two ends of the line at mid-height; a line whose reading start lies to the
        // right of its end is marked reversed.
        const OcrPoint start = crop.map(0, 0.5), finish = crop.map(1, 0.5);
        const bool reversed = start.x > finish.x;
        const std::uint64_t line_index = result.lines.size();
        std::vector<OcrBox> word_boxes;
        for (const auto& piece : split_line_words(reading.chars)) {
            BRIVANTA_TRY_VOID(token.check());
            const LineSection section = piece_section(piece, reading);
            const Quad corners{crop.map(section.start, 0), crop.map(section.end, 0),
                               crop.map(section.end, 1), crop.map(section.start, 1)};
            const auto box = quad_pixel_bounds(corners, image.width, image.height);
            // The piece loses its word entry, but its text remains in the line's text.
            if (!box) continue;
            OcrWord word{piece.text, *box, line_index, std::nullopt, reversed};
            // The quad is optional: when it fails the test against the image, the word keeps just
            // its upright box.
            if (auto quad = line_sub_quad(crop, section.start, section.end);
                quad && quad_homography_within_rect(*quad, image_rect)) {
                word.quad = *quad;
            }
            result.boxes.push_back(*box);
            result.words.push_back(std::move(word));
            word_boxes.push_back(*box);
        }
        // The line box is the union of the word boxes, not the bounds of the crop;
        // result_satisfies_source_contract tests for exactly this.
        OcrLine line{reading.text, union_boxes(word_boxes), std::nullopt, reversed};
        if (auto quad = line_sub_quad(crop, 0, 1);
            quad && quad_homography_within_rect(*quad, image_rect)) {
            line.quad = *quad;
        }
        // Has to come after the words are stored and before the line is moved away.
        attach_detail(budget, line, line_index, result.words, reading);
        result.lines.push_back(std::move(line));
        scores.emplace_back(reading.score, boxes[index].score);
        lowest = std::min(lowest, reading.score);
    }
    BRIVANTA_TRY_VOID(token.check());
    result.text = join_line_texts(result.lines);
    // Taken before result is moved from, so it counts lines before duplicates are merged. The
    // lowest score likewise covers lines that the merge may drop.
    const std::size_t kept = result.lines.size();
    BRIVANTA_TRY(OcrResult merged,
                 merge_duplicate_lines(std::move(result), scores, image_rect, token));
    // attach_detail spent its budgets on the unmerged lines, so they are counted afresh on the
    // merged result.
    trim_line_details(merged);
    return RecognitionPass{std::move(merged), kept > 0 ? lowest : 0.0f, kept, std::move(rejected)};
}

// All three sessions in `models` are dereferenced without a test, so the caller must set them.
core::Result<OcrResult> run_local_recognition(const LocalModels& models,
                                              const OcrRunOptions& options, const BgraView& view,
                                              const std::vector<std::string>& dictionary,
                                              const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(token.check());
    // An empty entry would yield characters without text, and decode_ctc gives no spans for a line
    // that holds one.
    if (dictionary.empty() || std::any_of(dictionary.begin(), dictionary.end(),
                                          [](const auto& e) { return e.empty(); })) {
        return ocr_error(ErrorKind::bad_input, "OCR 词表为空或含空项");
    }
    BRIVANTA_TRY_VOID(check_image(view));
    const BgraPixels pixels{view.pixels, view.width, view.height};
    const OcrRgbImage image{view.width, view.height, {}, view.pixels};
    // One clean line skips the detection model, but only a confident, sound reading is kept;
    // anything else (an error included, unless it is a cancellation) takes the full road.
    if (const auto strip = find_single_line_strip(image)) {
        auto shortcut = recognize_boxes(models.lines, options, image, {*strip}, dictionary, token);
        // The token is asked as well, because a run broken off by a cancellation may report some
        // other kind of error.
        if (!shortcut && (core::is_cancelled_error(shortcut.error()) || token.is_cancelled())) {
            return std::unexpected(std::move(shortcut).error());
        }
        // Far stricter than the 0.5 that recognize_boxes asks of a line. A reading without lines
        // has a lowest score of 0 and so fails here too.
        if (shortcut && shortcut->lowest_score >= 0.9f &&
            single_line_result_is_sound(shortcut->result, view.width, view.height)) {
            BRIVANTA_TRY_VOID(token.check());
            return tighten_ocr_boxes_to_ink(std::move(shortcut->result), image, token);
        }
    }
    BRIVANTA_TRY_VOID(token.check());
    BRIVANTA_TRY(auto boxes, detect_text_boxes(*models.detection, options, pixels,
                                               first_pass_params(view.width, view.height),
                                               models.normalisation, token, models.threads));
    BRIVANTA_TRY_VOID(token.check());
    BRIVANTA_TRY(RecognitionPass pass,
                 recognize_boxes(models.lines, options, image, boxes, dictionary, token));
    BRIVANTA_TRY_VOID(token.check());
    // A sparse first pass may gain lines from a finer second detection; only a cancellation of
    // that step ends the call, every other failure keeps the first pass.
    if (const auto plan = plan_second_detection(pass, boxes, image)) {
        auto second = run_second_detection(*plan, models, options, image, pass, dictionary, token);
        if (!second && core::is_cancelled_error(second.error()))
            return std::unexpected(std::move(second).error());
        // Success may still carry no value, in which case the first pass stands. A cancellation
        // that came back as another error is caught by the token check after this block.
        if (second && *second) pass.result = std::move(**second);
    }
    BRIVANTA_TRY_VOID(token.check());
    return tighten_ocr_boxes_to_ink(std::move(pass.result), image, token);
}

// Uses its own detection parameters, not those of the first pass, and returns the boxes without
// reading them.
core::Result<std::vector<DetectedBox>>
detect_text_only(const OcrSession& detection, const DetectionNormalisation& normalisation,
                 const OcrRunOptions& options, const BgraView& view, const core::CancelToken& token,
                 int threads) {
    BRIVANTA_TRY_VOID(token.check());
    BRIVANTA_TRY_VOID(check_image(view));
    return detect_text_boxes(detection, options, BgraPixels{view.pixels, view.width, view.height},
                             detection_only_params(view.width, view.height), normalisation, token,
                             threads);
}

// Checks that the parts of a result agree with each other. A result without lines passes, provided
// it has no text, words or boxes.
bool result_satisfies_source_contract(const OcrResult& result, std::uint32_t width,
                                      std::uint32_t height) {
    if (result.text != join_line_texts(result.lines) || result.words.size() != result.boxes.size())
        return false;
    if (result.lines.empty()) return result.text.empty() && result.words.empty();
    std::vector<std::vector<OcrBox>> boxes_of_line(result.lines.size());
    for (std::size_t i = 0; i < result.words.size(); ++i) {
        const auto& word = result.words[i];
        // The index test must stay first, since the last comparison uses line_index to look into
        // lines.
        if (word.line_index >= result.lines.size() || is_blank(word.text) ||
            !(word.box == result.boxes[i]) || !box_fits_within(word.box, width, height) ||
            word.reversed != result.lines[word.line_index].reversed) {
            return false;
        }
        boxes_of_line[word.line_index].push_back(word.box);
    }
    // Each line needs at least one word, and its box must equal their union: words spanning x 0 to
    // 10 and 14 to 30 call for a line spanning 0 to 30.
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        const auto& line = result.lines[i];
        if (is_blank(line.text) || !line.box || !box_fits_within(*line.box, width, height) ||
            boxes_of_line[i].empty() || !(union_boxes(boxes_of_line[i]) == line.box)) {
            return false;
        }
    }
    return true;
}

// Unlike the general contract, an empty result fails here: there must be exactly one line with
// visible text and at least one word. The line box is only checked to fit the image, not against
// the union of the words.
bool single_line_result_is_sound(const OcrResult& result, std::uint32_t width,
                                 std::uint32_t height) {
    if (result.lines.size() != 1 || is_blank(result.text) || result.text != result.lines[0].text)
        return false;
    const auto& line = result.lines[0];
    if (!line.box || !box_fits_within(*line.box, width, height) || result.words.empty() ||
        result.words.size() != result.boxes.size()) {
        return false;
    }
    for (std::size_t i = 0; i < result.words.size(); ++i) {
        const auto& word = result.words[i];
        if (word.line_index != 0 || is_blank(word.text) || !(word.box == result.boxes[i]) ||
            !box_fits_within(word.box, width, height) || word.reversed != line.reversed) {
            return false;
        }
    }
    return true;
}

void trim_line_details(OcrResult& result) {
    // Here even the early lines lose their detail, whereas attach_detail only stops adding it from
    // the line that passes the limit.
    if (result.text.size() > kDetailTextBudget) {
        for (auto& line : result.lines)
            line.detail.reset();
        return;
    }
    std::uint64_t chars = 0, graphemes = 0;
    for (auto& line : result.lines) {
        if (!line.detail) continue;
        // A detail that does not fit is dropped without ending the loop, so a smaller one may
        // still get in: at 32,760 characters one of 20 is dropped and a following one of 8 is
        // kept.
        if (chars + line.detail->chars.size() > kDetailEntryBudget ||
            graphemes + line.detail->graphemes.size() > kDetailEntryBudget) {
            line.detail.reset();
            continue;
        }
        chars += line.detail->chars.size();
        graphemes += line.detail->graphemes.size();
    }
}

} // namespace brivanta::ocr::ppocr

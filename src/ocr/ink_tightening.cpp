/*
 * Narrows word quads to their measured ink and refines line geometry from the same pixels,
 * planning everything before any measurement starts. The plan checks the shape of the result and
 * the pixel values, builds one homography per line and gathers word and line jobs; a broken shape
 * ends the run with the result as it came. Words are then measured before lines, and each new quad
 * must pass its own acceptance test, so a refused one leaves the others alone. The line
 * homographies feed both kinds of job, and one pixel budget is shared between them, words first.
 * The cancel token is polled all the way through.
 */
#include "ocr/ink_tightening.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "ocr/graphemes.hpp"
#include "ocr/ink_alignment.hpp"
#include "ocr/ink_line_geometry.hpp"

namespace brivanta::ocr {

namespace {

// Bounds the summed window areas of all jobs. Words that pass it end the whole plan, while a line
// that would pass it only loses its own job.
constexpr std::uint64_t kPixelBudget = 2'000'000;

// Kana and hangul lie outside these ranges, so a word holding either gets no grapheme count and is
// not measured.
bool is_count_ideograph(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2A6DF) ||
           (c >= 0x2A700 && c <= 0x2EE5F) || (c >= 0x2F800 && c <= 0x2FA1F) ||
           (c >= 0x30000 && c <= 0x323AF);
}

bool is_ascii_alphanumeric(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Compares the middle of the quad's start edge (u = 0) with the middle of its end edge (u = 1).
// The test is strict, so a vertical line with equal x at both ends counts as forwards.
bool reads_backwards(const QuadHomography& h) {
    return apply_homography(h, 0, 0.5).x > apply_homography(h, 1, 0.5).x;
}

bool has_text(const std::string& text) { return !text.empty() && !is_white_space(text); }

// The sums are widened to 64 bits so that x + width cannot wrap. Touching the edge is allowed: x =
// 90 with width 10 fits an image 100 wide.
bool fits_image(const OcrBox& box, const ppocr::OcrRgbImage& image) {
    return box.width > 0 && box.height > 0 && std::uint64_t{box.x} + box.width <= image.width &&
           std::uint64_t{box.y} + box.height <= image.height;
}

bool white_space_or_empty(std::string_view text) { return text.empty() || is_white_space(text); }

// An empty model is not fatal: the line and its words get no jobs, but the rest of the result is
// still processed. The direction found in the quad has to agree with the line's own flag, or
// positions along the text would run the wrong way.
std::optional<QuadHomography> line_model_of(const OcrLine& line, const ppocr::OcrRgbImage& image) {
    if (!line.quad) return std::nullopt;
    auto homography = quad_homography_within_rect(*line.quad, {0, 0, image.width, image.height});
    if (!homography || reads_backwards(*homography) != line.reversed) return std::nullopt;
    return homography;
}

// The word jobs of a result whose words sit in order in their lines' texts and whose lines are
// exactly the union of their words; nothing when the result does not have that shape or the
// word windows pass the pixel budget.
std::optional<std::vector<std::optional<InkJob>>>
plan_word_jobs(const OcrResult& result, const ppocr::OcrRgbImage& image,
               const std::vector<std::optional<QuadHomography>>& models, std::uint64_t& budget,
               const core::CancelToken& token, core::Result<void>& cancelled) {
    const std::size_t lines = result.lines.size();
    std::vector<std::vector<std::size_t>> boundaries(lines);
    for (std::size_t i = 0; i < lines; ++i)
        boundaries[i] = grapheme_boundaries(result.lines[i].text);
    // Byte offset just past the last word matched in each line. For "ab cd", "ab" is found at 0
    // and moves it to 2, then "cd" is found at 3 across a blank gap and moves it to 5, leaving an
    // empty tail.
    std::vector<std::size_t> cursor(lines, 0);
    std::vector<std::optional<OcrBox>> covered(lines);
    std::vector<std::optional<InkJob>> jobs(result.words.size());
    for (std::size_t i = 0; i < result.words.size(); ++i) {
        if (auto checked = token.check(); !checked) {
            cancelled = std::move(checked);
            return std::nullopt;
        }
        const OcrWord& word = result.words[i];
        if (word.line_index >= lines) return std::nullopt;
        const OcrLine& line = result.lines[word.line_index];
        // Indexing boxes with a word index relies on the caller having checked that both lists
        // have the same length.
        if (!(word.box == result.boxes[i]) || !fits_image(word.box, image) ||
            !has_text(word.text) || word.reversed != line.reversed) {
            return std::nullopt;
        }
        auto& at = cursor[word.line_index];
        const std::size_t found = line.text.find(word.text, at);
        const auto& bounds = boundaries[word.line_index];
        // Anything but white space between the cursor and the match means text that no word covers
        // or words out of order. The boundary searches refuse a match that cuts a grapheme, such
        // as "e" found in front of its combining accent.
        if (found == std::string::npos ||
            !white_space_or_empty(std::string_view(line.text).substr(at, found - at)) ||
            !std::binary_search(bounds.begin(), bounds.end(), found) ||
            !std::binary_search(bounds.begin(), bounds.end(), found + word.text.size())) {
            return std::nullopt;
        }
        at = found + word.text.size();
        covered[word.line_index] = covered[word.line_index]
                                       ? union_boxes({*covered[word.line_index], word.box})
                                       : word.box;
        // A word that cannot be counted keeps an empty slot, so jobs stay aligned with
        // result.words; it has still taken part in the order and coverage checks.
        if (const auto count = word_grapheme_count(word.text)) {
            jobs[i] = word_ink_job(word, models[word.line_index], image, *count);
            if (jobs[i]) {
                budget += jobs[i]->window.area();
                if (budget > kPixelBudget) return std::nullopt;
            }
        }
    }
    for (std::size_t i = 0; i < lines; ++i) {
        // Dereferencing the line's box is valid because the caller turns away results with a line
        // that has none. A line without words fails here, as its covered box was never set.
        if (!covered[i] || !(*covered[i] == *result.lines[i].box) ||
            !white_space_or_empty(std::string_view(result.lines[i].text).substr(cursor[i]))) {
            return std::nullopt;
        }
    }
    return jobs;
}

// False has two meanings: a bad pixel value, or a cancel stored in `cancelled`. The caller must
// look at `cancelled` first to tell them apart.
bool image_is_sound(const ppocr::OcrRgbImage& image, const core::CancelToken& token,
                    core::Result<void>& cancelled) {
    const auto outside = [](float value) {
        return static_cast<int>(!(value >= 0.0f)) | static_cast<int>(!(value <= 255.0f));
    };
    for (std::uint32_t y = 0; y < image.height; ++y) {
        if (auto checked = token.check(); !checked) {
            cancelled = std::move(checked);
            return false;
        }
        // A NaN fails both comparisons and an infinity one of them; no early exit within a row.
        int found = 0;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const ppocr::Rgb p = image.at(x, y);
            found |= outside(p.r) | outside(p.g) | outside(p.b);
        }
        if (found != 0) return false;
    }
    return true;
}

// Sets the ink span on the line's geometry, or as much of it as the geometry accepts.
void set_span(LineGraphemeGeometry& record, double start, double end) {
    // Both ends are tried together, then the new start with the old end, then the old start with
    // the new end. The last outcome is ignored because a refused span is not an error.
    if (set_line_active_span(record, start, end)) return;
    if (set_line_active_span(record, start, record.span_end)) return;
    set_line_active_span(record, record.span_start, end);
}

} // namespace

// The boundaries include both 0 and the text's end, so "AB" yields {0, 1, 2} and a count of 2. The
// caps of 1024 bytes and 256 graphemes bound the work for one word.
std::optional<std::uint64_t> word_grapheme_count(std::string_view text) {
    if (text.empty() || text.size() > 1024) return std::nullopt;
    const auto bounds = grapheme_boundaries(text);
    const std::uint64_t count = bounds.size() - 1;
    if (count > 256) return std::nullopt;
    for (std::size_t k = 0; k < count; ++k) {
        const CodePoint point = code_point_at(text, bounds[k]);
        // A grapheme must be exactly one code point, so a letter carrying a combining mark refuses
        // the word even though the letter alone would pass.
        if (bounds[k] + point.length != bounds[k + 1] ||
            !(is_ascii_alphanumeric(point.value) || is_count_ideograph(point.value))) {
            return std::nullopt;
        }
    }
    return count;
}

// The word must share its line's reading direction and lie inside the line's quad; otherwise it is
// left unmeasured.
std::optional<InkJob> word_ink_job(const OcrWord& word,
                                   const std::optional<QuadHomography>& line_model,
                                   const ppocr::OcrRgbImage& image, std::uint64_t graphemes) {
    if (!line_model || !word.quad) return std::nullopt;
    auto homography = quad_homography_within_rect(*word.quad, word.box);
    if (!homography || quad_reading_direction(*homography) != quad_reading_direction(*line_model) ||
        reads_backwards(*homography) != word.reversed) {
        return std::nullopt;
    }
    for (const auto& corner : *word.quad) {
        const auto unit = apply_inverse_homography(*line_model, corner.x, corner.y);
        if (!unit || unit->u < -0.0001 || unit->u > 1.0001 || unit->v < -0.0001 ||
            unit->v > 1.0001) {
            return std::nullopt;
        }
    }
    const auto window = quad_ink_window(*word.quad, image.width, image.height);
    if (!window) return std::nullopt;
    return InkJob{std::move(*homography), *window, graphemes};
}

// Requires `detail` because the measuring pass later copies it without another test.
std::optional<InkJob> line_ink_job(const OcrLine& line,
                                   const std::optional<QuadHomography>& line_model,
                                   const ppocr::OcrRgbImage& image) {
    if (!line_model || !line.detail || line.text.empty()) return std::nullopt;
    // One letter or number of any script is enough, and the scan stops there. Lines of punctuation
    // or symbols alone get no job.
    bool alphanumeric = false;
    for (std::size_t offset = 0; offset < line.text.size() && !alphanumeric;) {
        const CodePoint point = code_point_at(line.text, offset);
        const auto c = static_cast<UChar32>(point.value);
        alphanumeric = is_ascii_alphanumeric(point.value) || u_isUAlphabetic(c) ||
                       u_getNumericValue(c) != U_NO_NUMERIC_VALUE;
        offset += point.length;
    }
    if (!alphanumeric) return std::nullopt;
    const auto window = quad_ink_window(line_model->points, image.width, image.height);
    if (!window) return std::nullopt;
    return InkJob{*line_model, *window, 1};
}

std::optional<OcrQuad> accept_word_ink_quad(const InkJob& job, const OcrQuad& quad,
                                            const OcrBox& box, std::uint64_t graphemes) {
    const auto homography = quad_homography_within_rect(quad, box);
    // Zero graphemes must be refused before the loop below divides by the count.
    if (!homography || graphemes == 0 ||
        quad_reading_direction(*homography) != quad_reading_direction(job.homography)) {
        return std::nullopt;
    }
    const auto backwards = [](const QuadHomography& h) {
        return apply_homography(h, 1, 0.5).x < apply_homography(h, 0, 0.5).x;
    };
    if (backwards(*homography) != backwards(job.homography)) return std::nullopt;
    // Compares both mappings at every grapheme boundary, ends included: two graphemes test u = 0,
    // 0.5 and 1. A shift above 0.001 pixel refuses the quad, so it may change across its height
    // but not slide or shrink along the text.
    for (std::uint64_t i = 0; i <= graphemes; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(graphemes);
        const OcrPoint a = apply_homography(job.homography, u, 0.5);
        const OcrPoint b = apply_homography(*homography, u, 0.5);
        if (std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y) > 0.001)
            return std::nullopt;
    }
    return quad;
}

core::Result<OcrResult> tighten_ocr_boxes_to_ink(OcrResult result, const ppocr::OcrRgbImage& image,
                                                 const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(token.check());
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    // These tests come before any pixel is read. They bound the work and establish the equal list
    // lengths that the planning below indexes by.
    if (result.words.empty() || result.words.size() > 4096 || image.width == 0 ||
        image.height == 0 || pixels > 32'000'000 || !image.is_whole() ||
        result.lines.size() > 1000 || result.boxes.size() != result.words.size() ||
        result.text != join_line_texts(result.lines)) {
        return result;
    }
    core::Result<void> cancelled;
    if (!image_is_sound(image, token, cancelled)) {
        BRIVANTA_TRY_VOID(std::move(cancelled));
        return result;
    }
    std::vector<std::optional<QuadHomography>> models;
    for (const auto& line : result.lines) {
        BRIVANTA_TRY_VOID(token.check());
        // Missing text or a bad box on one line gives up the whole result, unlike a missing model,
        // which is stored empty to keep the indexes aligned.
        if (!has_text(line.text) || !line.box || !fits_image(*line.box, image)) return result;
        models.push_back(line_model_of(line, image));
    }
    std::uint64_t budget = 0;
    const auto word_jobs = plan_word_jobs(result, image, models, budget, token, cancelled);
    // A cancelled plan also comes back empty, so the cancel has to be reported before the empty
    // plan is taken for a shape mismatch.
    BRIVANTA_TRY_VOID(std::move(cancelled));
    if (!word_jobs) return result;

    std::vector<std::optional<InkJob>> line_jobs(result.lines.size());
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        BRIVANTA_TRY_VOID(token.check());
        auto job = line_ink_job(result.lines[i], models[i], image);
        // A line that does not fit is skipped without closing the budget. With 1,900,000 pixels
        // used, a window of 150,000 is passed over and a later one of 80,000 is still taken.
        if (job && budget + job->window.area() <= kPixelBudget) {
            budget += job->window.area();
            line_jobs[i] = std::move(job);
        }
    }
    for (std::size_t i = 0; i < result.words.size(); ++i) {
        BRIVANTA_TRY_VOID(token.check());
        const auto& job = (*word_jobs)[i];
        if (!job) continue;
        BRIVANTA_TRY(auto ink,
                     measure_word_ink(job->homography, job->window, image, job->graphemes, token));
        if (!ink) continue;
        if (auto quad = accept_word_ink_quad(*job, ink->quad, result.words[i].box, job->graphemes))
            result.words[i].quad = *quad;
    }
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        BRIVANTA_TRY_VOID(token.check());
        const auto& job = line_jobs[i];
        if (!job) continue;
        BRIVANTA_TRY(auto ink, measure_quad_ink(job->homography, job->window, image, 1,
                                                InkMode::Line, token));
        if (!ink) continue;
        // The edits go to a copy, so other holders of the old detail never see them, and a cancel
        // during alignment drops the copy with the line untouched.
        auto record = std::make_shared<LineGraphemeGeometry>(*result.lines[i].detail);
        apply_line_ink_quad(*record, ink->quad);
        BRIVANTA_TRY(const auto aligned,
                     align_line_to_ink(job->homography, job->window, image, token));
        // A span is measured along its own quad, so the aligned span is used only when the aligned
        // quad was accepted; otherwise the first measurement's span goes with the first quad.
        if (aligned && apply_line_aligned_quad(*record, aligned->quad)) {
            set_span(*record, aligned->start, aligned->end);
        } else {
            set_span(*record, ink->start, ink->end);
        }
        result.lines[i].detail = std::move(record);
    }
    // A cancel that arrives during the last line is still reported instead of a finished result.
    BRIVANTA_TRY_VOID(token.check());
    return result;
}

} // namespace brivanta::ocr

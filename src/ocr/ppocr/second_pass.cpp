/*
 * Gives an image whose first recognition found at most one line another detection run with its own
 * parameters, and combines the outcome with the first result. Planning comes first: it settles the
 * parameters and, when one line was read, the rejected areas where more text may lie. The run then
 * detects, filters the boxes, recognises the remaining ones and hands both results to the merge.
 * Once the boxes are filtered, a failed check gives up the whole second pass with an empty
 * optional, never a partial result; cancellation travels separately as an error.
 */
#include "ocr/ppocr/second_pass.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::ocr::ppocr {

namespace {

// Compared with the pixel count of the scaled detection input, not of the image. An input of 3072
// by 768 is exactly at the limit and still passes.
constexpr std::uint64_t kMaxSecondInput = 1536 * 1536;
constexpr std::size_t kMaxBoxes = 8;
constexpr std::uint64_t kMaxPaddedWidth = 8192;

// Widening to 64 bits before adding keeps x + width from wrapping. For spans 10–30 and 25–35 the
// overlap is 30 - 25 = 5. Boxes that only touch give 0, and both extents are tested before
// multiplying because two negative ones would yield a positive area.
std::uint64_t intersection_area(const OcrBox& a, const OcrBox& b) {
    const std::int64_t w =
        std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width) -
        std::max(a.x, b.x);
    const std::int64_t h =
        std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height) -
        std::max(a.y, b.y);
    return w > 0 && h > 0 ? static_cast<std::uint64_t>(w * h) : 0;
}

// An image without pixels counts as uniform, which also keeps at(0, 0) from being reached on it.
bool is_uniform(const OcrRgbImage& image) {
    if (image.width == 0 || image.height == 0) return true;
    const Rgb first = image.at(0, 0);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const Rgb pixel = image.at(x, y);
            if (pixel.r != first.r || pixel.g != first.g || pixel.b != first.b) return false;
        }
    }
    return true;
}

bool pass_is_confident(const RecognitionPass& pass, std::uint32_t width, std::uint32_t height) {
    return std::isfinite(pass.lowest_score) && pass.lowest_score >= 0.9f &&
           !pass.result.lines.empty() &&
           result_satisfies_source_contract(pass.result, width, height);
}

} // namespace

// The long side picks the scale limit and the short side the padding: 800 by 100 gets 1536 and 24,
// while 1280 by 120 gets 3072 and 0.
DetectionParams second_pass_params(std::uint32_t width, std::uint32_t height) {
    DetectionParams params;
    params.limit_side = std::max(width, height) < 1280 ? 1536 : 3072;
    params.padding = std::min(width, height) < 120 ? 24 : 0;
    params.threshold = 0.25f;
    params.box_threshold = 0.45f;
    params.unclip_ratio = 1.6f;
    return params;
}

std::optional<SecondPassPlan> plan_second_detection(const RecognitionPass& first,
                                                    const std::vector<DetectedBox>& boxes,
                                                    const OcrRgbImage& image) {
    if (first.kept_boxes >= 2 || first.result.lines.size() >= 2 ||
        !result_satisfies_source_contract(first.result, image.width, image.height)) {
        return std::nullopt;
    }
    SecondPassPlan plan{std::nullopt, second_pass_params(image.width, image.height)};
    // With no line read, the targets stay unset and the whole image is searched. With one line,
    // only rejected boxes scoring at least 0.65 justify another run; without such a box there is
    // no plan, since unset targets would mean searching everywhere.
    if (first.result.lines.size() == 1) {
        std::vector<OcrBox> targets;
        // These values index `boxes` unchecked, so the caller must pass the same detection list
        // that the first pass was made from.
        for (const std::size_t index : first.rejected_boxes) {
            const DetectedBox& box = boxes[index];
            if (std::isfinite(box.score) && box.score >= 0.65f &&
                box_fits_within(box.box, image.width, image.height)) {
                targets.push_back(box.box);
            }
        }
        if (targets.empty()) return std::nullopt;
        plan.targets = std::move(targets);
    }
    const auto size = detection_input_size(image.width, image.height, plan.params);
    // The product is taken in 64 bits, and the size test stands first so that an oversized image
    // is refused without scanning its pixels.
    if (std::uint64_t{size.width} * size.height > kMaxSecondInput || is_uniform(image))
        return std::nullopt;
    return plan;
}

core::Result<std::optional<OcrResult>>
run_second_detection(const SecondPassPlan& plan, const LocalModels& models,
                     const OcrRunOptions& options, const OcrRgbImage& image,
                     const RecognitionPass& first, const std::vector<std::string>& dictionary,
                     const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(token.check());
    BRIVANTA_TRY(const auto detected, detect_text_boxes(*models.detection, options, image,
                                                        plan.params, models.normalisation, token,
                                                        models.threads));
    std::vector<DetectedBox> kept;
    for (const auto& box : detected) {
        if (!box_fits_within(box.box, image.width, image.height)) continue;
        if (plan.targets) {
            const std::uint64_t own = std::uint64_t{box.box.width} * box.box.height;
            const bool on_target =
                std::any_of(plan.targets->begin(), plan.targets->end(), [&](const OcrBox& target) {
                    // At least half of the detected box must lie on one target; doubling avoids a
                    // division. A box of 100 by 20 has area 2000 and needs an overlap of 1000. The
                    // target's own size plays no part, so a small box inside a large target
                    // qualifies.
                    return intersection_area(box.box, target) * 2 >= own;
                });
            const bool hits_line = std::any_of(
                first.result.lines.begin(), first.result.lines.end(), [&](const OcrLine& line) {
                    return line.box && intersection_area(box.box, *line.box) > 0;
                });
            // Touching the line already read disqualifies a box even when it is on target, because
            // the merge would refuse overlapping lines.
            if (!on_target || hits_line) continue;
        }
        kept.push_back(box);
    }
    const std::optional<OcrResult> nothing;
    if (kept.empty() || kept.size() > kMaxBoxes) return nothing;
    std::uint64_t padded_total = 0;
    // All of these checks run before recognition, the costly step. One box without a usable crop
    // or width, or one overlapping pair, rejects the whole set; j < i tests each pair once.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto crop = build_line_crop(kept[i].quad);
        if (!crop) return nothing;
        const auto width = recognition_input_width(crop->width, crop->height,
                                                   models.lines.shape.recognition_height);
        if (!width) return nothing;
        padded_total += width->padded;
        for (std::size_t j = 0; j < i; ++j) {
            if (intersection_area(kept[i].box, kept[j].box) > 0) return nothing;
        }
    }
    if (padded_total > kMaxPaddedWidth) return nothing;
    BRIVANTA_TRY(const RecognitionPass second,
                 recognize_boxes(models.lines, options, image, kept, dictionary, token));
    // Every box sent in must have been kept, so one unreadable box rejects the pass. The token is
    // checked before giving up so that a cancellation is reported as such and not as a pass
    // without a result.
    if (second.kept_boxes != kept.size() || !pass_is_confident(second, image.width, image.height)) {
        BRIVANTA_TRY_VOID(token.check());
        return nothing;
    }
    auto merged = merge_recognition_passes(first.result, second.result, image.width, image.height);
    BRIVANTA_TRY_VOID(token.check());
    return merged;
}

std::optional<OcrResult> merge_recognition_passes(const OcrResult& first, const OcrResult& second,
                                                  std::uint32_t width, std::uint32_t height) {
    if (!result_satisfies_source_contract(first, width, height) ||
        !result_satisfies_source_contract(second, width, height)) {
        return std::nullopt;
    }
    if (first.lines.empty()) {
        OcrResult only = second;
        trim_line_details(only);
        return only;
    }
    for (const auto& a : second.lines) {
        for (const auto& b : first.lines) {
            if (intersection_area(*a.box, *b.box) > 0) return std::nullopt;
        }
    }
    // Line numbers repeat between the two results, so an entry needs its source as well to find
    // the words that belong to it.
    struct Entry {
        const OcrResult* source;
        std::size_t line;
    };
    std::vector<Entry> order;
    for (const OcrResult* source : {&first, &second}) {
        for (std::size_t i = 0; i < source->lines.size(); ++i)
            order.push_back({source, i});
    }
    const auto box_of = [](const Entry& e) { return *e.source->lines[e.line].box; };
    std::stable_sort(order.begin(), order.end(),
                     [&](const Entry& a, const Entry& b) { return box_of(a).y < box_of(b).y; });
    std::size_t group_start = 0;
    // Lines sorted by top edge form a row while each starts less than 10 pixels below the previous
    // one, and each row is then sorted by x. Tops of 5, 12 and 40 give the rows {5, 12} and {40}.
    // The gap is measured between neighbours, so 0, 8 and 16 share one row. The extra turn at i ==
    // order.size() closes the last row.
    for (std::size_t i = 1; i <= order.size(); ++i) {
        if (i < order.size() && box_of(order[i]).y - box_of(order[i - 1]).y < 10) continue;
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(group_start),
                         order.begin() + static_cast<std::ptrdiff_t>(i),
                         [&](const Entry& a, const Entry& b) { return box_of(a).x < box_of(b).x; });
        group_start = i;
    }
    OcrResult merged;
    for (const auto& entry : order) {
        // Taken before the push, this is the position the line is about to get, and its words are
        // renumbered to it. Boxes and words are appended together to stay parallel.
        const std::uint64_t index = merged.lines.size();
        merged.lines.push_back(entry.source->lines[entry.line]);
        for (const auto& word : entry.source->words) {
            if (word.line_index != entry.line) continue;
            OcrWord copy = word;
            copy.line_index = index;
            merged.boxes.push_back(copy.box);
            merged.words.push_back(std::move(copy));
        }
    }
    merged.text = join_line_texts(merged.lines);
    trim_line_details(merged);
    if (!result_satisfies_source_contract(merged, width, height)) return std::nullopt;
    return merged;
}

} // namespace brivanta::ocr::ppocr

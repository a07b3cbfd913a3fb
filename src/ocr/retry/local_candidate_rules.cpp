/*
 * Checks and converts the values a retry candidate depends on: result size, request identity,
 * pointer position, selected range and image copy. The functions keep no state, and a refusal
 * comes back as false, nullopt or a null pointer, while an unusable copy range falls back to the
 * whole text. The line planner applies the budget check here before it scans a result.
 */
#include "ocr/retry/local_candidate_rules.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/utf8.hpp"

namespace brivanta::ocr {

bool result_within_budgets(const OcrResult& r, std::size_t text_bytes) {
    constexpr std::size_t kItems = 32'768, kLines = 4096;
    if (r.text.size() > text_bytes || r.words.size() > kItems || r.boxes.size() > kItems || r.lines.size() > kLines)
        return false;
    // Word texts and line texts are summed separately, so many short entries cannot together pass
    // a budget that each meets alone.
    std::size_t words = 0, lines = 0;
    for (const auto& w : r.words) words += w.text.size();
    for (const auto& l : r.lines) lines += l.text.size();
    return words <= text_bytes && lines <= text_bytes;
}

bool ocr_result_within_budgets(const OcrResult& r) { return result_within_budgets(r, 1'048'576); }

bool local_candidate_matches(const std::shared_ptr<const void>& candidate_request,
                             const std::shared_ptr<const void>& source_current,
                             const std::shared_ptr<const void>& request) {
    // A null request matches nothing, even if the other two are null as well.
    return request && request == candidate_request && request == source_current;
}

ClampedPoint clamp_point_into_rect(float x, float y, float x0, float y0, float width, float height) {
    // std::clamp needs a lower bound no greater than the upper, which the inner max ensures for y.
    // With y0 = 10, a height of 20 caps y at 29.99 and a height of 0 at 10.
    return {std::clamp(x, x0, x0 + width), std::clamp(y, y0, std::max(y0, y0 + height - 0.01F))};
}

std::optional<CandidateHighlight> candidate_selection_highlight(std::uint64_t start, std::uint64_t end) {
    if (start >= end) return std::nullopt;
    return CandidateHighlight{start, end};
}

std::shared_ptr<const image::BgraImage> share_job_image(const image::BgraImage& image, std::uint32_t width,
                                                        std::uint32_t height) {
    if (image.width != width || image.height != height || width < 1 || width > 65535 || height < 1 ||
        height > 65535 || std::uint64_t{width} * height > 32'000'000 || !image.has_consistent_size())
        return nullptr;
    return std::make_shared<const image::BgraImage>(image);
}

std::string_view candidate_copy_range(std::string_view text, std::size_t start, std::size_t end) {
    // The end is compared with the size before either boundary lookup, and start < end then bounds
    // the start too.
    const bool part = start < end && end <= text.size() && core::is_utf8_boundary(text, start) && core::is_utf8_boundary(text, end);
    return part ? text.substr(start, end - start) : text;
}

core::BilingualText candidate_expired_status() { return {"候选已失效，请重试", "Candidate expired; retry"}; }

core::BilingualText candidate_copy_status(const core::Result<void>& copied, core::BilingualText copied_status) {
    if (copied) return copied_status;
    std::fputs(("局部候选复制失败：" + copied.error().message().zh + "\n").c_str(), stderr);
    return {"复制失败；候选已保留，可再次 Ctrl+C", "Copy failed; candidate kept, retry Ctrl+C"};
}

}  // namespace brivanta::ocr

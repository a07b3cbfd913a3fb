#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "ocr/ocr_result.hpp"

// Rules the local retry's candidate popup and its jobs share in the capture window and pins:
// whether a result may carry a retry session, whether a candidate still answers a request, the
// clamping of a pointer into the candidate text, and the checked image copy a job takes.
namespace brivanta::ocr {

// At most `text_bytes` of text, of word texts and of line texts, 32,768 words and boxes, 4096 lines.
bool result_within_budgets(const OcrResult& result, std::size_t text_bytes);
// The budgets a result must pass before a retry session is built on it: 1 MiB of text.
bool ocr_result_within_budgets(const OcrResult& result);

// The request id is the candidate's and still the one its request source holds (by identity).
bool local_candidate_matches(const std::shared_ptr<const void>& candidate_request,
                             const std::shared_ptr<const void>& source_current,
                             const std::shared_ptr<const void>& request);

struct ClampedPoint {
    float x = 0, y = 0;
    friend bool operator==(const ClampedPoint&, const ClampedPoint&) = default;
};
// x into x0 … x0 + width; y into y0 … max(y0, y0 + height − 0.01), so that a point on the bottom
// edge still falls inside the last line.
ClampedPoint clamp_point_into_rect(float x, float y, float x0, float y0, float width, float height);

// The highlight behind the selected part of a candidate text: #5796FF at alpha 0x66 (40 %).
struct CandidateHighlight {
    std::uint64_t start = 0, end = 0;
    std::uint32_t rgb = 0x5796FF;
    std::uint8_t alpha = 0x66;
    friend bool operator==(const CandidateHighlight&, const CandidateHighlight&) = default;
};
// None for an empty or reversed selection.
std::optional<CandidateHighlight> candidate_selection_highlight(std::uint64_t start, std::uint64_t end);

// What copying a candidate takes: its selection [start, end) when that is a non-empty range on
// UTF-8 character boundaries inside the text, else the whole text.
std::string_view candidate_copy_range(std::string_view text, std::size_t start, std::size_t end);

// The status of a candidate that no longer answers the current request.
core::BilingualText candidate_expired_status();
// The status after a candidate copy: `copied_status` (each window words its own), or the failure,
// which is also written to the standard error stream; the candidate stays for another Ctrl+C.
core::BilingualText candidate_copy_status(const core::Result<void>& copied, core::BilingualText copied_status);

// A shared copy of an image of exactly the expected size (1 … 65535 each way, at most 32,000,000
// pixels, a consistent buffer); nothing otherwise.
std::shared_ptr<const image::BgraImage> share_job_image(const image::BgraImage& image, std::uint32_t width,
                                                        std::uint32_t height);

}  // namespace brivanta::ocr

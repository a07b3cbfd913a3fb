#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/bilingual_text.hpp"
#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"
#include "ocr/retry/local_line_plan.hpp"
#include "ocr/retry/local_retry_completion.hpp"
#include "ui/text_visual_lines.hpp"

// The local retry of one line of a shown recognition: the request that re-reads the line's
// pixels on a worker, the candidate text it gave and the popup that shows it. The candidate never
// replaces the recognised text; it can only be copied, read again or discarded. One per shown
// result, dropped with it; UI thread only.
namespace brivanta::capture_view {

// What a request was started on. A finished job counts only while the window still shows exactly
// this: the same result object and text, the same area and the same drawing.
struct LineRetrySource {
    const void* result = nullptr;
    image::PixelRect source_area{};
    std::uint64_t document_revision = 0;
    std::string source_text;
    friend bool operator==(const LineRetrySource&, const LineRetrySource&) = default;
};

struct LineRetryRequest {
    LineRetrySource source;
    ocr::LocalLinePlan plan;
};

// The candidate text as the popup last painted it, in window points: a pointer or a key acts on
// it only while it is still exactly what the window shows.
struct CandidateLayout {
    ui::VisualLines visual_lines;
    core::RectF text_bounds;  // the text's scroll viewport
    float offset = 0;        // 0 at the top, negative scrolled down
    float content_height = 0;
    float scale = 1;         // the window's scale factor
    core::SizeF window_size;  // the window's viewport
    friend bool operator==(const CandidateLayout&, const CandidateLayout&) = default;
};

// What the pointer and the frames are doing with the candidate text: a selection drag with the
// last pointer place and the time of its last step, a pending next-frame request, and the wish to
// bring the caret (or, after a drag without a layout, the pointer) into view.
struct CandidatePointer {
    std::optional<CandidateLayout> layout;
    core::PointF drag_point{};
    std::optional<std::chrono::steady_clock::time_point> drag_clock;
    bool dragging = false;
    bool frame_request = false;
    bool reveal_caret = false;
    bool reveal_after_drag = false;
};

// The accepted text of a retry, read-only, with its own selection (byte offsets on grapheme
// boundaries; the caret at `start` when `reversed`). `request` tells candidates apart by identity.
struct LineCandidate {
    std::shared_ptr<const int> request;
    std::string candidate_text;
    std::size_t start = 0, end = 0;
    bool reversed = false;
    // A pointer drag is selecting from `drag_anchor`.
    bool selecting = false;
    std::size_t drag_anchor = 0;
    // The horizontal place Up and Down keep; forgotten by every other move.
    std::optional<float> caret_memory;
    // The text's scroll offset (points from the top, 0 … `scroll_limit`, its overflow when last
    // painted), which the popup shows.
    float scroll = 0;
    float scroll_limit = 0;
    CandidatePointer pointer;
    std::size_t caret() const { return reversed ? start : end; }
};

class OcrLineRetry {
public:
    explicit OcrLineRetry(const void* result) : result_(result) {}
    // A copy of the view keeps no request of the original's: that one is the original's to take.
    OcrLineRetry(const OcrLineRetry& other) : result_(other.result_) {}
    OcrLineRetry& operator=(const OcrLineRetry&) = delete;
    // A move takes the request along; the one left behind holds none to cancel.
    OcrLineRetry(OcrLineRetry&& other) noexcept;
    OcrLineRetry& operator=(OcrLineRetry&& other) noexcept;
    // Dropping the session stops its running job.
    ~OcrLineRetry() { ocr::cancel_local_retry_slot(slot_); }

    // The result the session was made for, by identity.
    const void* result() const { return result_; }
    ocr::LocalRetryTaskSlot& slot() { return slot_; }
    const ocr::LocalRetryTaskSlot& slot() const { return slot_; }
    // The request the slot holds, typed; none once cancelled or finished without a candidate.
    std::shared_ptr<const LineRetryRequest> request() const;
    const std::optional<LineCandidate>& candidate() const { return candidate_; }
    // The candidate's selection, pointer and scroll, which its text's input changes.
    LineCandidate* candidate_input() { return candidate_ ? &*candidate_ : nullptr; }
    // The line the last retry read (its plan), kept after a failure so that Retry can read it again;
    // none after a revoke.
    const std::optional<ocr::LocalLinePlan>& retried_line() const { return retried_; }
    const core::BilingualText& title() const { return title_; }
    const core::BilingualText& status() const { return status_; }
    bool shown() const { return shown_; }
    // The popup holds the keyboard: its keys go to the candidate.
    bool focused() const { return focused_; }

    // A registered request: the popup shows its line and the running text.
    void begin(std::shared_ptr<const LineRetryRequest> request, core::BilingualText title, core::BilingualText status);
    // A request for `line` that could not be cut out: the popup shows why, with no candidate.
    void show_failure(const ocr::LocalLinePlan& line, core::BilingualText title, core::BilingualText status);
    void accept(std::string text);
    void set_status(core::BilingualText status) { status_ = std::move(status); }
    // Moves the candidate's selection (offsets the caller checked against its text).
    void select(std::size_t start, std::size_t end, bool reversed);
    // Cancels the slot and hides the popup; the session stays for the next retry.
    void revoke();
    void focus(bool focused) { focused_ = focused && shown_; }

private:
    const void* result_;
    ocr::LocalRetryTaskSlot slot_;
    std::shared_ptr<const LineRetryRequest> request_;
    std::optional<LineCandidate> candidate_;
    std::optional<ocr::LocalLinePlan> retried_;
    core::BilingualText title_, status_;
    bool shown_ = false;
    bool focused_ = false;
};

}  // namespace brivanta::capture_view

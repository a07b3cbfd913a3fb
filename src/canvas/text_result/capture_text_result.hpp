#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "image/bgra_image.hpp"
#include "render/capture_content_key.hpp"
#include "canvas/text_result/capture_ocr_task.hpp"

namespace brivanta::canvas {

struct ResultRequestTicket {
    render::CaptureContentKey key;
    std::uint64_t request_id = 0;
    std::uint64_t generation = 0;
    std::uint64_t owner = 0;
    bool is_retry = false;
};

// Decides which background recognitions of the shown text result may still deliver (UI thread).
class TextResultSession {
public:
    // A new result is shown under `key` (or moved to it); earlier tickets never deliver.
    bool reset(const render::CaptureContentKey& key);
    // The user returned from the result to the capture.
    bool leave();
    bool cancel_requests();
    ResultRequestTicket begin_request(const render::CaptureContentKey& key, std::uint64_t owner);
    // Only while a result is shown under the same key and nothing is pending.
    std::optional<ResultRequestTicket> begin_retry(const render::CaptureContentKey& key, std::uint64_t owner);
    // Withdraws tickets that no longer fit; true when the first request was withdrawn.
    bool invalidate_requests(const std::optional<render::CaptureContentKey>& current, std::uint64_t owner, bool with_area);
    bool receipt_matches(const ResultRequestTicket& ticket, const render::CaptureContentKey& current, std::uint64_t owner) const;
    std::optional<ResultRequestTicket> claim_receipt(std::uint64_t request_id);
    std::optional<ResultRequestTicket> claim_retry_receipt(std::uint64_t request_id);

    const std::optional<ResultRequestTicket>& request() const { return request_; }
    const std::optional<ResultRequestTicket>& retry_request() const { return retry_request_; }
    const std::optional<render::CaptureContentKey>& result_key() const { return result_key_; }
    std::uint64_t generation() const { return generation_; }
    std::uint64_t owner = 0;

    // The workers' cancel tokens live here.
    OcrTaskSlot<ResultRequestTicket> first_task;
    OcrTaskSlot<ResultRequestTicket> retry_task;

private:
    bool ticket_valid(const ResultRequestTicket& ticket, const std::optional<render::CaptureContentKey>& current,
                      std::uint64_t owner_now, bool with_area) const;
    bool restart(std::optional<render::CaptureContentKey> key);
    void withdraw_first();
    void withdraw_retry();
    std::uint64_t next_request_id();

    std::optional<ResultRequestTicket> request_;
    std::optional<ResultRequestTicket> retry_request_;
    std::optional<render::CaptureContentKey> result_key_;
    std::uint64_t generation_ = 0;
    std::uint64_t last_request_id_ = 0;
};

// Empties the slot when its pending task has `task_id`, releasing the worker's owner link.
template <class Request>
bool release_task_on_receipt(OcrTaskSlot<Request>& slot, std::uint64_t task_id) {
    if (!slot.pending() || slot.pending()->id != task_id) return false;
    cancel_ocr_task_with_reason(std::move(*slot.take()), "匹配回执已返回，释放任务拥有者");
    return true;
}

// The pixels and placement a recognition worker gets: a copy, with a liveness handle.
struct RecognitionJob {
    render::CaptureContentKey key;
    std::shared_ptr<const image::BgraImage> image;
    std::shared_ptr<const void> liveness;
    std::int32_t screen_x = 0;
    std::int32_t screen_y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool flag_a = false;
    bool copy_only = false;
};

// None unless the image is exactly the key's area inside the canvas and its screen position
// does not overflow.
std::optional<RecognitionJob> make_recognition_job(const image::BgraImage& image, const render::CaptureContentKey& key,
                                                   bool flag_a, bool copy_only);

}  // namespace brivanta::canvas

/*
 * Keeps preview and save jobs in order for one window by comparing generations. A request raises
 * generation_ and marks a preview pending; start_preview takes it once the slot is idle, finish
 * tells the caller what the answer is worth, and an installed result opens the way to start_save.
 * After a Stale answer the caller has to call start_preview again, since nothing here starts the
 * next job by itself.
 */
#include "tools/image_tool_jobs.hpp"

namespace brivanta::tools {

bool ImageToolJobs::request_preview() {
    if (closing() || saving()) return false;
    ++generation_;
    preview_pending_ = true;
    job_.cancel();
    result_.reset();
    return true;
}

std::optional<ImageToolJobTicket> ImageToolJobs::start(ImageToolJobState state) {
    auto token = job_.start(generation_, static_cast<std::uint8_t>(state));
    if (!token) return std::nullopt;
    return ImageToolJobTicket{generation_, std::move(*token)};
}

std::optional<ImageToolJobTicket> ImageToolJobs::start_preview() {
    if (closing() || !idle() || !preview_pending_) return std::nullopt;
    preview_pending_ = false;
    return start(ImageToolJobState::Preview);
}

std::optional<ImageToolJobTicket> ImageToolJobs::start_save(const ToolEncoding& encoding) {
    if (!preview_is_current(encoding)) return std::nullopt;
    return start(ImageToolJobState::Save);
}

ImageToolAnswer ImageToolJobs::finish(const core::CancelToken& job, bool cancelled) {
    // With a job of generation 1 running, one option change makes generation_ 2, so that job's
    // answer is Stale even if it finished before seeing the cancel.
    const bool current = job_.job_generation() == generation_ && !cancelled && !preview_pending_;
    if (!job_.finish_if_matches(job)) return ImageToolAnswer::Dropped;
    if (closing()) return ImageToolAnswer::CloseWindow;
    return current ? ImageToolAnswer::Current : ImageToolAnswer::Stale;
}

bool ImageToolJobs::preview_is_current(const ToolEncoding& encoding) const {
    return !closing() && idle() && !preview_pending_ && !choosing_ && result_ && result_->generation == generation_ &&
           result_->encoding == encoding;
}

bool ImageToolJobs::cancel() {
    job_.cancel();
    // A save keeps the generation and the held result, so the preview is still current once the
    // save has reported back.
    if (saving()) return false;
    ++generation_;
    preview_pending_ = false;
    result_.reset();
    return true;
}

bool ImageToolJobs::cancel_and_close() {
    // A late answer of a preview is dropped; a save in progress keeps its generation, so that
    // what it writes is still reported.
    if (!saving()) {
        ++generation_;
        preview_pending_ = false;
    }
    return job_.request_close();
}

core::BilingualText ImageToolJobs::status_text() const {
    if (saving()) return {"正在保存…", "Saving…"};
    if (!choosing_ && (state() == ImageToolJobState::Preview || preview_pending_)) return {"正在更新预览…", "Updating preview…"};
    if (!choosing_ && result_) return {"预览已就绪", "Preview ready"};
    if (!choosing_) return {"暂无可保存结果", "No result to save"};
    return {"正在选择保存位置…", "Choosing a save location…"};
}

}  // namespace brivanta::tools

#include "tools/image_tool_jobs.hpp"

namespace brivanta::tools {

bool ImageToolJobs::request_preview() {
    if (closing_ || saving()) return false;
    ++generation_;
    preview_pending_ = true;
    if (running_) running_->cancel_and_drop();
    result_.reset();
    return true;
}

std::optional<ImageToolJobTicket> ImageToolJobs::start_preview() {
    if (closing_ || !idle() || !preview_pending_) return std::nullopt;
    preview_pending_ = false;
    state_ = ImageToolJobState::Preview;
    running_ = core::CancelSource();
    running_job_ = ++jobs_;
    running_generation_ = generation_;
    return ImageToolJobTicket{running_job_, generation_, *running_};
}

std::optional<ImageToolJobTicket> ImageToolJobs::start_save(const ToolEncoding& encoding) {
    if (!preview_is_current(encoding)) return std::nullopt;
    state_ = ImageToolJobState::Save;
    running_ = core::CancelSource();
    running_job_ = ++jobs_;
    running_generation_ = generation_;
    return ImageToolJobTicket{running_job_, generation_, *running_};
}

ImageToolAnswer ImageToolJobs::finish(std::uint64_t job, bool cancelled) {
    if (idle() || !running_ || job != running_job_) return ImageToolAnswer::Dropped;
    const bool current = running_generation_ == generation_ && !cancelled && !preview_pending_;
    running_.reset();
    state_ = ImageToolJobState::Idle;
    if (closing_) return ImageToolAnswer::CloseWindow;
    return current ? ImageToolAnswer::Current : ImageToolAnswer::Stale;
}

bool ImageToolJobs::preview_is_current(const ToolEncoding& encoding) const {
    return !closing_ && idle() && !preview_pending_ && !choosing_ && result_ && result_->generation == generation_ &&
           result_->encoding == encoding;
}

bool ImageToolJobs::cancel() {
    if (running_) running_->cancel_and_drop();
    if (saving()) return false;
    ++generation_;
    preview_pending_ = false;
    result_.reset();
    return true;
}

bool ImageToolJobs::cancel_and_close() {
    closing_ = true;
    if (running_) running_->cancel_and_drop();
    if (!saving()) {
        ++generation_;
        preview_pending_ = false;
    }
    return idle();
}

core::BilingualText ImageToolJobs::status_text() const {
    if (saving()) return {"正在保存…", "Saving…"};
    if (!choosing_ && (state_ == ImageToolJobState::Preview || preview_pending_)) return {"正在更新预览…", "Updating preview…"};
    if (!choosing_ && result_) return {"预览已就绪", "Preview ready"};
    if (!choosing_) return {"暂无可保存结果", "No result to save"};
    return {"正在选择保存位置…", "Choosing a save location…"};
}

}  // namespace brivanta::tools

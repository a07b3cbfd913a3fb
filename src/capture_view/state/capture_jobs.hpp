#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

#include "core/cancel_token.hpp"

// The jobs the capture view has running beside the user: a save, a text recognition, a hand-over
// to a pin and a refresh of the frozen image. While one runs, most commands wait for it.
namespace brivanta::capture_view {

// A running refresh: its cancel flag, compared by identity when the result comes back.
struct RefreshJob {
    std::shared_ptr<std::atomic<bool>> cancel;
};

class CaptureJobs {
public:
    bool saving() const { return saving_; }
    // A quick save carries its own cancel, which Escape fires; a save through the panel is the
    // panel's to cancel, so it gets none.
    core::CancelToken start_save(bool quick = false) {
        saving_ = true;
        if (!quick) return {};
        return quick_save_cancel_.emplace().token();
    }
    // Escape during a quick save: the save comes back as cancelled with the capture kept. False
    // when no quick save runs.
    bool cancel_quick_save() const {
        if (!quick_save_cancel_) return false;
        quick_save_cancel_->cancel_and_drop();
        return true;
    }
    bool quick_saving() const { return quick_save_cancel_.has_value(); }
    // True when the save that ends was a quick one.
    bool end_save() {
        saving_ = false;
        return std::exchange(quick_save_cancel_, std::nullopt).has_value();
    }

    bool recognising() const { return recognising_; }
    void start_recognition() { recognising_ = true; }
    void end_recognition() { recognising_ = false; }

    // A hand-over to a pin waits for the pin's first show; once one was shown, the capture has
    // been handed over and a second pin no longer ends it.
    bool handing_over() const { return handing_over_; }
    bool handed_over() const { return handed_over_; }
    void start_handover() { handing_over_ = true; }
    void drop_handover() { handing_over_ = false; }
    void complete_handover() {
        handing_over_ = false;
        handed_over_ = true;
    }

    // A save, a recognition or a hand-over runs: what most pointer, wheel and key gates wait for.
    bool busy() const { return saving_ || recognising_ || handing_over_; }

    const std::optional<RefreshJob>& refresh() const { return refresh_; }
    void start_refresh(RefreshJob job) { refresh_ = std::move(job); }
    void end_refresh() { refresh_.reset(); }

private:
    bool saving_ = false;
    std::optional<core::CancelSource> quick_save_cancel_;
    bool recognising_ = false;
    bool handing_over_ = false;
    bool handed_over_ = false;
    std::optional<RefreshJob> refresh_;
};

}  // namespace brivanta::capture_view

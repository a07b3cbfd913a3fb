#include "capture/first_surface_control.hpp"

#include <algorithm>

#include "capture/capture_failure.hpp"
#include "capture/first_surface_shared.hpp"

namespace brivanta::capture {

namespace {

// The run's view of one running surface. An early finishing action ends the wait as a cancel
// does: without a capture window the run cannot go on past it, with one the window takes it over.
class HandleControl final : public FirstSurfaceControl {
public:
    explicit HandleControl(std::shared_ptr<FirstSurfaceHandle> handle) : handle_(std::move(handle)) {}

    FirstSurfaceEnding ending() const override {
        const auto selection = handle_->snapshot();
        return {selection.cancelled, selection.early_action.kind != EarlyAction::Kind::None};
    }

    bool wait_ended(std::optional<std::chrono::milliseconds> limit) override {
        // The early selection has no event of its own: a short poll beside a human's input.
        constexpr auto kSlice = std::chrono::milliseconds(20);
        const auto deadline = limit ? std::optional(std::chrono::steady_clock::now() + *limit) : std::nullopt;
        for (;;) {
            const auto ended = ending();
            if (ended.cancelled || ended.finished || handle_->closed()) return true;
            auto slice = kSlice;
            if (deadline) {
                const auto left = *deadline - std::chrono::steady_clock::now();
                if (left <= std::chrono::steady_clock::duration::zero()) return false;
                slice = std::min(slice, std::chrono::duration_cast<std::chrono::milliseconds>(left) +
                                            std::chrono::milliseconds(1));
            }
            if (handle_->wait_closed(slice)) return true;
        }
    }

    core::Result<void> close() override {
        close_first_surface(*handle_);
        if (handle_->internals().shared->panicked.load()) return core::Error::internal("快速首屏线程回收失败");
        return core::ok();
    }

    platform::NativeWindow window() const override { return handle_->internals().shared->window.load(); }

    core::Result<EarlySelection> request_handover(platform::NativeWindow target) override {
        return request_first_surface_handover(*handle_, target);
    }

    core::Result<SurfaceHandover> check_handover(float scale) override {
        return check_first_surface_handover(*handle_, scale);
    }

private:
    std::shared_ptr<FirstSurfaceHandle> handle_;
};

}  // namespace

core::Result<EarlySelection> FirstSurfaceControl::request_handover(platform::NativeWindow) {
    return core::Error::unavailable({"快速首屏不支持交接", "The first surface takes no part in a hand-over"});
}

core::Result<SurfaceHandover> FirstSurfaceControl::check_handover(float) {
    return core::Error::unavailable({"快速首屏不支持交接", "The first surface takes no part in a hand-over"});
}

FirstSurfaceLauncher first_surface_launcher(FirstSurfaceSwitches switches) {
    return [switches = std::move(switches)](FirstSurfaceLaunch launch)
               -> core::Result<std::shared_ptr<FirstSurfaceControl>> {
        launch.switches = switches;
        launch.record_failure = [](std::string_view stage, std::string_view text) { record_capture_failure(stage, text); };
        BRIVANTA_TRY(auto handle, first_surface_worker(std::move(launch)));
        return std::static_pointer_cast<FirstSurfaceControl>(std::make_shared<HandleControl>(std::move(handle)));
    };
}

}  // namespace brivanta::capture

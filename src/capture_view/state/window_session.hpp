#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "capture/session_lock.hpp"
#include "platform/window_system.hpp"

// The window and the capture session the view lives in: the hold on the session, whether the
// window is active, the windows recorded before the freeze, the window's scale and its closing.
namespace brivanta::capture_view {

class WindowSession {
public:
    // None once the view let go of the session.
    const std::shared_ptr<capture::CaptureSessionLock>& lock() const { return lock_; }
    void hold(std::shared_ptr<capture::CaptureSessionLock> lock) { lock_ = std::move(lock); }
    void drop_lock() { lock_.reset(); }

    bool activated() const { return activated_; }
    void set_activated(bool activated) { activated_ = activated; }

    // Front to back.
    const std::vector<platform::TopLevelWindow>& window_list() const { return window_list_; }
    void set_window_list(std::vector<platform::TopLevelWindow> windows) { window_list_ = std::move(windows); }

    // The window's device pixels per logical pixel.
    float scale_factor() const { return scale_factor_; }
    void set_scale_factor(float scale) { scale_factor_ = scale; }

    // Once closing, the view takes no more commands, keys or presses.
    bool closing() const { return closing_; }
    void close() { closing_ = true; }
    // An image editor that refused to close (unsaved changes) takes commands again.
    void reopen() { closing_ = false; }

private:
    std::shared_ptr<capture::CaptureSessionLock> lock_;
    bool activated_ = false;
    std::vector<platform::TopLevelWindow> window_list_;
    float scale_factor_ = 1.0f;
    bool closing_ = false;
};

}  // namespace brivanta::capture_view

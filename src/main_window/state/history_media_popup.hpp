#pragma once

#include <memory>

#include "main_window/history_video_popup.hpp"

namespace brivanta::main_window {

// The History page's media popup, while one is shown.
class HistoryMediaPopup {
public:
    const std::shared_ptr<HistoryVideoPopup>& popup() const { return popup_; }
    // Shows `popup` in place of the one shown (which ends).
    void show(std::shared_ptr<HistoryVideoPopup> popup) {
        close();
        popup_ = std::move(popup);
    }
    void close() {
        if (popup_) popup_->close();
        popup_.reset();
    }

private:
    std::shared_ptr<HistoryVideoPopup> popup_;
};

}  // namespace brivanta::main_window

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/bilingual_text.hpp"
#include "main_window/history_video_player.hpp"

namespace brivanta::main_window {

// The detail pane's video preview: the player of the focused recording, or why it could not be
// opened, for the item with `key`. Nothing is held while no recording is focused.
class HistoryVideoPreview {
public:
    const std::optional<std::string>& key() const { return key_; }
    const std::shared_ptr<HistoryVideoPlayer>& player() const { return player_; }
    const std::optional<core::BilingualText>& error() const { return error_; }
    bool holds_focus(const ui::Window& window) const { return player_ && player_->holds_focus(window); }

    void show(std::string key, std::shared_ptr<HistoryVideoPlayer> player) {
        key_ = std::move(key);
        player_ = std::move(player);
        error_.reset();
    }
    void fail(std::string key, core::BilingualText error) {
        key_ = std::move(key);
        player_.reset();
        error_ = std::move(error);
    }
    void clear() {
        key_.reset();
        player_.reset();
        error_.reset();
    }

private:
    std::optional<std::string> key_;
    std::shared_ptr<HistoryVideoPlayer> player_;
    std::optional<core::BilingualText> error_;
};

}  // namespace brivanta::main_window

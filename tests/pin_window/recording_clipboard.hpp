/*
 * Test double that records copies: take_clipboard sorts the items of each call into two lists, and
 * texts and htmls return copies of them. One mutex guards both lists, so a test can read them
 * while another thread is copying.
 */
#pragma once

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "clipboard/clipboard_write.hpp"

namespace brivanta::pin_window {

// Keeps what a copy hands over, as the resident program would.
class RecordingClipboard final : public clipboard::ResidentClipboard {
public:
    core::Result<bool> take_clipboard(std::span<const platform::ClipboardItem> items) override {
        const std::lock_guard lock(mutex_);
        std::optional<std::string> html;
        for (const auto& item : items) {
            if (item.mime_type == "text/plain;charset=utf-8") texts_.emplace_back(item.bytes.begin(), item.bytes.end());
            if (item.mime_type == "text/html") html = std::string(item.bytes.begin(), item.bytes.end());
        }
        // Pushed even when the copy had no HTML, so htmls_ gains one entry per call. texts_ grows
        // only with plain-text items, so the same index need not mean the same copy.
        htmls_.push_back(std::move(html));
        return true;
    }
    std::vector<std::string> texts() const {
        const std::lock_guard lock(mutex_);
        return texts_;
    }
    // The HTML of each copy, when it had one.
    std::vector<std::optional<std::string>> htmls() const {
        const std::lock_guard lock(mutex_);
        return htmls_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
    std::vector<std::optional<std::string>> htmls_;
};

}  // namespace brivanta::pin_window

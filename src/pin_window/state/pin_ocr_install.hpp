#pragma once

#include <optional>
#include <utility>

#include "pin_window/pin_ocr_records.hpp"
#include "ui/window.hpp"

// The installed recognition result of a pin with what is made from it once: the paragraph and
// table caches that copying reads, and the watch that ends a text drag when the pin loses the
// focus (pin_ocr_blur).
namespace brivanta::pin_window {

class PinOcrInstall {
public:
    const std::optional<PinOcrResult>& installed() const { return installed_; }
    const std::optional<PinParagraphCache>& paragraphs() const { return paragraphs_; }
    const std::optional<PinTableCache>& table() const { return table_; }

    void install(PinOcrResult result) { installed_ = std::move(result); }
    void keep_paragraphs(PinParagraphCache cache) { paragraphs_ = std::move(cache); }
    void keep_table(PinTableCache cache) { table_ = std::move(cache); }
    void watch_blur(ui::Subscription watch) { blur_watch_ = std::move(watch); }

private:
    std::optional<PinOcrResult> installed_;
    std::optional<PinParagraphCache> paragraphs_;
    std::optional<PinTableCache> table_;
    ui::Subscription blur_watch_;
};

}  // namespace brivanta::pin_window

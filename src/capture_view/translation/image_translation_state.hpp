#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/cancel_token.hpp"
#include "image/pixel_rect.hpp"
#include "translate/block_layout.hpp"
#include "translate/block_translation.hpp"

// The view's image translations: the one job that runs (a picture sent to the picture service,
// or the recognised blocks translated one request each), the recognition started on behalf of a
// translation, and the translations kept for a second run over the same text.
namespace brivanta::capture_view {

struct CaptureView;
class CaptureHost;

// A step to take on the UI thread with the view, never once the window has closed.
using ViewStep = std::function<void(CaptureView&, CaptureHost&)>;
// The window's side: runs `work` off the UI thread and takes the step it answers on the UI thread.
using BackgroundRunner = std::function<void(std::function<ViewStep()> work)>;

enum class BlockStatus : std::uint8_t { pending, translated, failed };

struct ImageBlockEntry {
    BlockStatus status = BlockStatus::pending;
    std::string text;  // the translation, or the failure's text
    translate::ImageTextBlock block;
    translate::BlockColors colours;
};

struct LocalImageJob {
    std::uint64_t id = 0;
    std::string target_language;
    std::vector<ImageBlockEntry> entries;
    core::CancelSource cancel;
    // What the recognition result belonged to; the translations are laid over it only.
    image::PixelRect area;
    std::size_t pending = 0;
    std::size_t skipped = 0;
};

struct ImageTranslationState {
    BackgroundRunner background;
    std::uint64_t job_counter = 0;
    std::uint64_t picture_job_id = 0;
    // Present exactly while a picture job is current.
    std::optional<core::CancelSource> picture_cancel;
    // Present exactly while a block job is current.
    std::optional<LocalImageJob> local_job;
    bool translate_after_recognition = false;
    // Whether the last block job laid out every block; the quick action reads and clears it.
    bool last_local_translation_complete = false;
    translate::TranslationCache cache;

    bool running() const { return picture_cancel.has_value() || local_job.has_value(); }
};

}  // namespace brivanta::capture_view

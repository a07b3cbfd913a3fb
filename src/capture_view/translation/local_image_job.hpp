#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/cancel_token.hpp"
#include "image/pixel_rect.hpp"
#include "translate/block_layout.hpp"

// A translation of the recognised blocks, one request each, and the background steps it runs on.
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

}  // namespace brivanta::capture_view

#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/named_thread.hpp"
#include "image/bgra_image.hpp"
#include "image/png/preview.hpp"
#include "viewer/animation_state.hpp"
#include "viewer/viewer_load.hpp"

// The viewer's worker thread and the mailbox it shares with the window: the window posts requests
// and collects deliveries; every read, decode, animation frame, rotation and prefetch runs here.
// Each delivery carries the load generation it belongs to, so the window drops stale ones.
namespace brivanta::viewer {

struct LoadRequest {
    std::uint64_t generation = 0;
    LoadJob job;
};
struct RotateRequest {
    std::uint64_t generation = 0;
    std::uint8_t turns = 0;
};
struct PrefetchRequest {
    std::filesystem::path path;
    std::uint64_t resident_bytes = 0;
};
// The animation controls: play, pause, one frame on (paused), again from the first frame, and on
// past a frame that waits for the user.
enum class PlayControl : std::uint8_t { Play, Pause, Step, Restart, Continue };
struct PlayRequest {
    std::uint64_t generation = 0;
    PlayControl control = PlayControl::Play;
};
// Full pixels of a part of a sampled preview: `rect` in the displayed source's pixels, read at
// `width` × `height` (no side above the rectangle's).
struct RegionRequest {
    std::uint64_t generation = 0;
    image::PixelRect rect;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t resident_bytes = 0;
    core::CancelToken cancel{}; // set by the mailbox: a newer region supersedes this one
};
// Thumbnails of folder entries for the strip, nearest first; a newer batch supersedes this one.
struct ThumbnailRequest {
    std::uint64_t generation = 0;
    std::uint64_t revision = 0; // of the strip's request
    std::vector<std::pair<std::uint64_t, std::filesystem::path>> entries;
    std::uint64_t resident_bytes = 0;
    core::CancelToken cancel{}; // set by the mailbox
};
using ViewerRequest = std::variant<LoadRequest, RotateRequest, PrefetchRequest, PlayRequest, RegionRequest, ThumbnailRequest>;

// A loaded file (its animation stays with the worker, which plays it).
struct LoadDelivery {
    std::uint64_t generation = 0;
    std::shared_ptr<const LoadedImage> image;
    bool animated = false;
    // The shown image's own thumbnail, for the strip's current entry; none when it could not be made.
    std::shared_ptr<const image::BgraImage> thumbnail{};
};
// Pixels to show in place of the current ones: a rotation of the still image, or the next
// animation frame (already turned by the view's rotation).
struct PixelsDelivery {
    std::uint64_t generation = 0;
    std::uint8_t turns = 0;
    std::shared_ptr<const image::BgraImage> pixels;
    std::optional<ShownAnimation> frame{};
};
// Every region request not superseded is answered: with its pixels, or none (and why, when the
// read was refused), so the window knows the read has ended.
struct RegionDelivery {
    std::uint64_t generation = 0;
    image::PixelRect rect; // displayed source pixels
    std::shared_ptr<const image::BgraImage> pixels;
    std::optional<core::BilingualText> failure{};
};
// The animation's playback changed state without a new frame (it ended, paused or failed).
struct AnimationStateDelivery {
    std::uint64_t generation = 0;
    AnimationState state = AnimationState::Playing;
};
struct FailureDelivery {
    std::uint64_t generation = 0;
    core::BilingualText message;
};
// One strip thumbnail, or none when the entry could not be read.
struct ThumbnailDelivery {
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    std::uint64_t index = 0;
    std::shared_ptr<const image::BgraImage> image;
};
using ViewerDelivery =
    std::variant<LoadDelivery, PixelsDelivery, RegionDelivery, AnimationStateDelivery, FailureDelivery, ThumbnailDelivery>;

// A batch decodes at most this many thumbnails: the strip's widest window and one each side; as
// many wait for the window at most.
inline constexpr std::size_t kThumbnailBatchLimit = 13;

class ViewerWorker {
public:
    // Starts the thread "brivanta-image-viewer".
    ViewerWorker();
    // Stops every job and joins the thread before the mailbox goes.
    ~ViewerWorker();
    ViewerWorker(const ViewerWorker&) = delete;
    ViewerWorker& operator=(const ViewerWorker&) = delete;

    // A load supersedes the load, rotation and animation before it (their jobs are cancelled), a
    // region the region before it. A load or a region also stops the strip's thumbnails, so the
    // next image or its zoomed detail never waits behind them.
    void submit(ViewerRequest request);
    // Drops the strip's running batch and its thumbnails not yet taken.
    void clear_thumbnails();
    // Stops the running load (its delivery never comes).
    void cancel_load();
    std::vector<ViewerDelivery> take_deliveries();
    // Called on the worker thread after each delivery, so the window can collect it at once
    // rather than at its next poll; set before the first request.
    void set_delivery_notice(std::function<void()> notice);
    // Blocks until a delivery waits or the timeout passes (for tests and headless runs).
    bool wait_for_delivery(std::chrono::milliseconds timeout);

    struct Mailbox;

private:
    std::shared_ptr<Mailbox> mailbox_;
    core::NamedThread thread_;
};

}  // namespace brivanta::viewer

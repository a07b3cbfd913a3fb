#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "long_clip/auto_scroll_pacer.hpp"
#include "long_clip/long_document.hpp"
#include "long_clip/long_producer.hpp"
#include "long_clip/long_stitcher.hpp"

namespace brivanta::long_clip {

struct LongCaptureConfig {
    std::chrono::nanoseconds capture_interval = std::chrono::milliseconds(33);
    LongStitchConfig stitch;
};

// The first rule the area and settings break, if any.
core::Result<void> validate_long_capture_area(const LongCaptureConfig& config, const core::DesktopRect& area);

enum class LongPhase : std::uint8_t { Starting, Capturing, Paused, Stopping, Stopped, Failed };

struct LongAutoScrollStatus {
    bool active = false;
    AutoScrollPhase phase = AutoScrollPhase::Off;
    core::BilingualText status;
    std::uint64_t steps = 0;
};

// What the view shows: published by the consumer after every frame and request.
struct LongSnapshot {
    LongPhase phase = LongPhase::Starting;
    core::BilingualText status;
    std::optional<core::BilingualText> note;  // the last refusal's note
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    image::PixelRect viewport;
    std::uint64_t frames = 0;
    std::uint64_t revision = 0;  // grows with every change of the document
    StitchOutcome last_outcome = StitchOutcome::Unchanged;
    LongAutoScrollStatus auto_scroll;
    bool can_undo = false;
    bool busy = false;  // a request is queued or being handled (read from the queue as the snapshot is taken)
    core::DesktopRect region;                       // the area being captured
    std::optional<core::DesktopRect> pending_region;  // a new area waiting for its first frame
};

enum class LongRequest : std::uint8_t { pause, resume, undo, auto_scroll_forward, auto_scroll_reverse, auto_scroll_off };

// Posts one wheel notch towards the page's end (or its start) at the pointer; the windows
// layer supplies the XTest form, tests a fake.
struct LongScrollHooks {
    std::function<core::Result<void>(bool reverse, bool horizontal)> post_notch;
    // Moves the pointer into the area while auto-scroll runs (answering where it was) and back.
    std::function<std::optional<core::Point<std::int32_t>>(core::Point<std::int32_t>)> move_pointer_in;
    std::function<void(core::Point<std::int32_t>)> put_pointer_back;
};

struct LongSessionShared;

// One long capture: the producer grabs the area, the consumer thread `brivanta-long-consumer`
// stitches every frame and publishes the status; the view sends requests and reads snapshots.
class LongCaptureSession {
public:
    // `bounds` is the range the capturer covers, within which the area may later be moved or
    // resized (the area itself when absent).
    static core::Result<LongCaptureSession> start(const core::DesktopRect& area, const LongCaptureConfig& config,
                                                  LongScrollHooks hooks, std::unique_ptr<LongCapturer> capturer = nullptr,
                                                  std::optional<core::DesktopRect> bounds = std::nullopt);
    LongCaptureSession(LongCaptureSession&&) noexcept;
    LongCaptureSession& operator=(LongCaptureSession&&) noexcept;
    // Stops the capture; the threads end on their own and are joined by the clean-up thread.
    ~LongCaptureSession();

    void request(LongRequest request);
    void request_stop();

    // While fully paused with a result: moves or resizes the area. The change becomes real when
    // the first frame of the new area has been stitched onto the long image (`continue_image`,
    // which allows only a move along the scroll axis) or has started a new one; until then it can
    // be cancelled, and a frame that cannot be used rolls the old area back. The same rectangle
    // changes nothing.
    core::Result<void> request_area_change(const core::DesktopRect& area, bool continue_image);
    // While capturing: slides the area along the scroll axis; the consumer applies it before its
    // next frame, and a later move replaces one still waiting.
    core::Result<void> move_area_live(const core::DesktopRect& area);
    core::Result<void> cancel_area_change();
    // The range within which an area can be placed.
    std::optional<core::DesktopRect> capture_bounds() const;
    LongSnapshot snapshot() const;
    // The document as the last accepted frame left it, sharing the frames.
    std::optional<LongDocument> document() const;
    // True once the consumer thread has ended (it never blocks).
    bool finished() const;
    // Waits up to `limit` for a new snapshot revision or the end; for tests and the final output.
    void wait_for_update(std::chrono::milliseconds limit) const;

private:
    explicit LongCaptureSession(std::shared_ptr<LongSessionShared> shared);
    std::shared_ptr<LongSessionShared> shared_;
};

}  // namespace brivanta::long_clip

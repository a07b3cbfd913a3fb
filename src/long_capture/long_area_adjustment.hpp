#pragma once

#include <cstdint>
#include <optional>

#include "core/bilingual_text.hpp"
#include "core/geometry.hpp"
#include "long_clip/area_gesture.hpp"
#include "long_clip/long_capture_session.hpp"

namespace brivanta::long_capture {

// What one step of an area change asks of the panel: a status line to show and where the border
// goes now.
struct AdjustmentStep {
    std::optional<core::BilingualText> status;
    std::optional<core::DesktopRect> border;
};

// The long-capture panel's area change: a drag that slides the area along the scroll axis while
// capturing goes on (a resize needs the capture paused), or one made while paused that ends in
// the session's check of the new area, which the panel advances on every refresh until the
// session confirmed or refused it.
class LongAreaAdjustment {
public:
    enum class Mode : std::uint8_t { none, paused, live };
    enum class Check : std::uint8_t { none, waiting_for_pause, submitted };

    // A gesture or a check of the new area is in progress.
    bool active() const { return mode_ != Mode::none || check_ != Check::none; }
    Mode mode() const { return mode_; }
    Check check() const { return check_; }

    AdjustmentStep begin(long_clip::LongCaptureSession& session, const long_clip::LongSnapshot& now,
                         const long_clip::LongStitchConfig& stitch, std::uint64_t gesture_id,
                         core::Point<std::int32_t> pointer, long_clip::AreaHandle handle);
    AdjustmentStep move(long_clip::LongCaptureSession& session, core::Point<std::int32_t> pointer);
    AdjustmentStep end(long_clip::LongCaptureSession& session, core::Point<std::int32_t> pointer);
    // Escape during a gesture or a check.
    AdjustmentStep cancel(long_clip::LongCaptureSession& session, const long_clip::LongSnapshot& now);
    AdjustmentStep advance(long_clip::LongCaptureSession& session, const long_clip::LongSnapshot& now);

private:
    void finish_check() {
        check_ = Check::none;
        pending_.reset();
    }

    Mode mode_ = Mode::none;
    Check check_ = Check::none;
    std::optional<long_clip::AreaGesture> gesture_;
    core::DesktopRect before_;
    core::DesktopRect last_sent_;
    std::optional<core::DesktopRect> pending_;
};

}  // namespace brivanta::long_capture

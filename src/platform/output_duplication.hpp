#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/error.hpp"
#include "platform/screen_grab.hpp"
#include "platform/types.hpp"

namespace brivanta::platform {

// The device that carries out copies out of duplicated frames and says when they are done: the
// GPU of the design. On X11 copies are finished when the copy call returns; the interface keeps
// the completion point and device loss so that tests can inject a slow, failing or lost device.
class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;
    // Marks the point after the copies submitted so far.
    virtual void issue_completion_point() = 0;
    // true once the device has passed the completion point, false while it has not; an error
    // when the query itself fails.
    virtual Result<bool> poll_completion() = 0;
    // An error once the device is lost (removed, reset).
    virtual Result<void> check_device() = 0;
};

// One frame of an output: its content and when it was presented (0 when nothing new was
// presented, for example a pointer-only update).
struct DuplicatedFrame {
    std::int64_t last_present_time = 0;
    std::shared_ptr<ScreenSnapshot> surface;
};

// The duplication of one output (monitor) for continuous capture.
class OutputDuplication {
public:
    virtual ~OutputDuplication() = default;
    virtual PhysicalRect desktop_rect() const = 0;
    // The next frame, or nullopt when nothing changed within `timeout_ms`.
    virtual Result<std::optional<DuplicatedFrame>> acquire_next_frame(std::uint32_t timeout_ms) = 0;
    // Gives the acquired frame back; the next acquire needs it.
    virtual Result<void> release_frame() = 0;
    virtual CaptureDevice& device() = 0;
};

// Duplicates the output covering `rect` on the display: change tracking by XDamage on the root,
// content by shared-memory snapshots of the rectangle.
Result<std::unique_ptr<OutputDuplication>> duplicate_output(PhysicalRect rect);

}  // namespace brivanta::platform

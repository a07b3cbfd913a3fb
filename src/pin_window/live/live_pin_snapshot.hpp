#pragma once

#include <iosfwd>
#include <memory>

#include "image/bgra_image.hpp"
#include "pin_window/live/live_pin_source.hpp"

// The final frame of a live pin: one read of the mirrored region of the source window as it looks
// now, or the frozen image when that cannot be had. Runs on a background thread.
namespace brivanta::pin_window {

struct LiveFrameResult {
    // A live frame carries, as a double's bits in `extra`, the milliseconds the read took.
    image::BgraImage image;
    bool live = false;
};

// Never fails: every refusal writes "窗口贴图单帧不可用，保留冻结画面：" and its reason to `errors`
// and answers a copy of the frozen image.
LiveFrameResult capture_live_window_frame(LiveWindowSystem& system, const LivePinSource& source,
                                          const DesktopRect& content_rect,
                                          const std::shared_ptr<const image::BgraImage>& frozen, std::ostream& errors);

}  // namespace brivanta::pin_window

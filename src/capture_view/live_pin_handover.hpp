#pragma once

#include <cstdint>
#include <optional>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/pin_handover.hpp"
#include "core/geometry.hpp"
#include "image/bgra_image.hpp"
#include "platform/window_system.hpp"

// The live window pin of a capture: the selection becomes a pin that keeps mirroring the program
// window it was taken from. The capture only finds that window and hands it over; the live pin
// itself belongs to the pin windows, which the host reaches.
namespace brivanta::capture_view {

// The window under a selection as it was listed when the screen froze: its handle, owner (process
// id and the X client's resource base, which stands for a thread id) and client area in global
// pixels.
struct LivePinSourceWindow {
    std::uint32_t window = 0;
    std::int32_t process_id = 0;
    std::uint32_t thread_id = 0;
    core::DesktopRect rect;
};

// What the host needs to open a live pin: the source window, the selection in global pixels and
// the frozen pixels of the selection (without annotations: the pin mirrors the window, not the edit).
struct LivePinStart {
    LivePinSourceWindow source;
    core::DesktopRect selection;
    image::BgraImage frozen;
};

// The topmost frozen window whose client area holds the centre of `area` (canvas pixels); none
// when no window lies there.
std::optional<LivePinSourceWindow> live_pin_source_at(const CaptureView& view, const PixelRect& area);

// The live window pin command: nothing in the pin host or an image session, while a recognition
// job, a save or a hand-over runs or the output is not ready. Without a window under the selection's centre the capture goes to an
// ordinary pin with a notice; a live pin that opens ends the capture, one that fails keeps it.
void start_live_window_pin(CaptureView& view, const CaptureWindowIdentity& identity, CaptureHost& host);

}  // namespace brivanta::capture_view

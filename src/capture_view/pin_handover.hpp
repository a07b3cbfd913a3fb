#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "pin/document_snapshot.hpp"
#include "pin/pin_capture_source.hpp"

// The hand-over of a capture to a pin: the selection with its annotations and finish style
// becomes the content of a pin window; the capture window stays until the pin reports its first
// presentation, so the user never sees a gap, and it stays usable when the pin fails.
namespace brivanta::capture_view {

// Who asked: the capture window's identity, checked again when the report comes back.
struct CaptureWindowIdentity {
    std::uint64_t native_window = 0;
    std::uint32_t process_id = 0;
    std::uint32_t thread_id = 0;
    friend bool operator==(const CaptureWindowIdentity&, const CaptureWindowIdentity&) = default;
};

// What a pin needs of the capture: the pinned area on the desktop (global pixels), the frozen
// capture behind it, the plain pixels of the area, the area rendered with its annotations and
// finish, and the finish style. While the drawing can stay editable on the pin (no finish frames
// it, no crop or lasso cuts it, no captured pointer lies over it) the annotation document comes
// too, in its stored form with the description of the capture: the pin shows the plain pixels
// with the document over them. Otherwise the pin gets the rendered picture.
struct PinContent {
    core::DesktopRect area;
    std::shared_ptr<const pin::PinCaptureSource> source;
    image::BgraImage pixels;
    image::BgraImage rendered;
    std::optional<pin::WireRasterDocument> document;
    settings::SelectionFinishStyle style;
};

struct PinHandoffRequest {
    PinContent content;
    CaptureWindowIdentity capture_window;
    bool pin_followup = true;
    bool remove_capture_after_visible = true;
    // With the hand-over trace on (BRIVANTA_PIN_HANDOFF_QA=1): when the pin command started
    // (core::qpc_now) and how many milliseconds later the content was ready.
    std::optional<std::int64_t> trigger_qpc;
    std::optional<double> image_ready_ms;
};

// The pin's answer: the failure text, or its first presentation by a window of this process.
struct PinFirstShowReport {
    std::optional<std::string> failure;
    CaptureWindowIdentity pin_window;
    std::uint64_t presented_serial = 0;
};

// How a pin's answer reaches the capture: true when the capture accepted it. A pin whose shown
// answer is refused (the capture window gone, changed or no longer waiting) is taken down again
// by its opener, so no pin stands orphaned on screen.
using PinReport = std::function<bool(PinFirstShowReport)>;

// The hand-over trace record: the outcome, the times from the pin command to the content and to
// the pin's first presentation (`now_qpc`), both windows, and whether the capture window goes.
nlohmann::ordered_json pin_handoff_trace_record(const PinHandoffRequest& request, const PinFirstShowReport& report,
                                                bool accepted, std::int64_t now_qpc);

core::Result<PinContent> build_capture_pin_content(CaptureView& view, const PixelRect& area);

// The pin command: builds the content and asks the host to open the pin. Nothing while a job, a
// save or another hand-over runs; refusals go to the status line and keep the capture.
void hand_capture_to_pin(CaptureView& view, const CaptureWindowIdentity& identity, CaptureHost& host);

// The pin's report on the UI thread: true when the capture accepted it (a shown report while a
// hand-over is pending and the window is still the one that asked). An accepted report of a plain
// capture releases the session and closes the capture window.
bool finish_capture_pin_handoff(CaptureView& view, const CaptureWindowIdentity& current, const PinHandoffRequest& request,
                                const PinFirstShowReport& report, CaptureHost& host);

}  // namespace brivanta::capture_view

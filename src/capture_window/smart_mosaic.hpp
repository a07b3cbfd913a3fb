#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "canvas/text_result/capture_ocr_task.hpp"
#include "core/geometry.hpp"
#include "render/raster.hpp"

namespace brivanta::capture_window {

using core::PointF;
using core::RectF;
using image::PixelRect;
using Instant = std::chrono::steady_clock::time_point;

// Stored as one byte; append only.
enum class DetectionProfile : std::uint8_t { Tiny = 0, Small = 1 };

struct SmartMosaicRequest {
    std::string engine_id;
    std::string request_key;
    std::uint64_t session = 0;
    PixelRect area;
    bool raw = true;
    friend bool operator==(const SmartMosaicRequest&, const SmartMosaicRequest&) = default;
};

struct SmartMosaicSelectionChange {
    std::vector<RectF> added;
    std::vector<RectF> removed;
    std::vector<RectF> selection;
};

// "ppocr-<profile>-cpu" and "<profile>:det-only-raw-frozen", raw set.
SmartMosaicRequest new_smart_mosaic_request(std::uint64_t session, const PixelRect& area, DetectionProfile profile);

// Refuses every engine id and key pair except the two profiles' raw forms.
core::Result<DetectionProfile> validate_smart_mosaic_request(const SmartMosaicRequest& request);

// The text regions found by detection and the user's choice among them (UI thread only).
class SmartMosaicDetection {
public:
    struct Gesture {
        bool on_candidate = false;
        std::size_t candidate = 0;
        std::uint64_t generation = 0;
        PointF press;
        PointF current;
        float threshold = 0.0f;
        bool dragged = false;
    };

    static constexpr std::chrono::milliseconds kDebounce{180};

    bool enabled = true;
    float tolerance = 0.0f;
    // The running detection, held here for the capture view.
    canvas::OcrTaskSlot<SmartMosaicRequest> task_slot;

    DetectionProfile profile() const { return profile_; }
    // Cancels a running detection, starts a new profile session and rebuilds the input;
    // false when the profile is unchanged.
    core::Result<bool> set_profile(DetectionProfile profile, Instant now);

    const std::vector<RectF>& candidates() const { return candidates_; }
    std::uint64_t generation() const { return generation_; }
    bool closed() const { return closed_; }
    const std::optional<SmartMosaicRequest>& input() const { return input_; }
    const std::optional<std::pair<SmartMosaicRequest, std::uint64_t>>& pending() const { return pending_; }
    std::optional<Instant> deadline() const { return deadline_; }

    // A new input restarts the debounce and voids candidates and result.
    void set_input(std::optional<SmartMosaicRequest> input, Instant now);
    // Restarts the input under a new profile session; false when nothing changed.
    bool restart_session(std::uint64_t session, Instant now);
    // The request to run once the debounce has passed, with its id.
    std::optional<std::pair<SmartMosaicRequest, std::uint64_t>> take_due_request(Instant now);
    void withdraw_pending() { pending_.reset(); }
    void close() { closed_ = true; }

    bool result_matches(const SmartMosaicRequest& request, std::uint64_t id) const;
    // Validates, clips and deduplicates the boxes (relative to the area) of a matching result.
    bool accept_result(const SmartMosaicRequest& request, std::uint64_t id, const std::vector<RectF>& boxes);
    bool publish_candidates();

    // Starts a press: on the topmost candidate containing the point, if any.
    void begin_gesture(PointF press, float threshold);
    void move_gesture(PointF point);
    std::optional<SmartMosaicSelectionChange> end_gesture(PointF position, const std::vector<RectF>& selection);
    std::optional<SmartMosaicSelectionChange> select_all(const std::vector<RectF>& selection, bool busy);
    SmartMosaicSelectionChange toggle_rect(const RectF& rect, const std::vector<RectF>& selection) const;

private:
    bool ready_for_editing() const;
    void bump_generation();

    std::optional<Gesture> gesture_;
    std::vector<RectF> candidates_;
    std::optional<SmartMosaicRequest> input_;
    std::optional<std::pair<SmartMosaicRequest, std::vector<RectF>>> last_result_;
    std::optional<std::pair<SmartMosaicRequest, std::uint64_t>> pending_;
    std::optional<Instant> deadline_;
    std::uint64_t request_counter_ = 0;
    std::uint64_t generation_ = 0;
    bool closed_ = false;
    DetectionProfile profile_ = DetectionProfile::Tiny;
    std::uint64_t profile_session_ = 0;
};

}  // namespace brivanta::capture_window

#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "image/bgra_image.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin_window/chrome/pin_annotation_history.hpp"
#include "pin_window/pin_adjustment_history.hpp"
#include "pin_window/pin_content_snapshot.hpp"

// The picture a pin shows: the image before adjustments and the frame shown, the adjustments that
// lead from one to the other with their undo history, the contents before each flatten of the
// drawing (for undo and redo), the file the image came from, and whether the picture is the blank
// canvas of a text pin.
namespace brivanta::pin_window {

class PinContent {
public:
    PinContent(std::shared_ptr<const image::BgraImage> base, const pin::WireAdjustments& adjustments,
               PinAdjustmentHistory history, std::optional<std::filesystem::path> source_file, bool text_canvas = false,
               bool text_light = true)
        : base_(std::move(base)), current_(base_), adjustments_(adjustments), history_(std::move(history)),
          source_file_(std::move(source_file)), text_canvas_(text_canvas), text_light_(text_light) {}

    const std::shared_ptr<const image::BgraImage>& base() const { return base_; }
    const std::shared_ptr<const image::BgraImage>& current() const { return current_; }
    const pin::WireAdjustments& adjustments() const { return adjustments_; }
    const std::optional<std::filesystem::path>& source_file() const { return source_file_; }
    // A text pin: the picture is a blank canvas and its text objects are the content.
    bool text_canvas() const { return text_canvas_; }
    // The look a text pin's canvas was made in (light, or dark).
    bool text_light() const { return text_light_; }

    // The adjustments' history; it steps and records by itself.
    PinAdjustmentHistory& history() { return history_; }
    const PinAdjustmentHistory& history() const { return history_; }
    PinSnapshotHistory<PinContentSnapshot>& snapshots() { return snapshots_; }
    const PinSnapshotHistory<PinContentSnapshot>& snapshots() const { return snapshots_; }

    // The adjustments the shown frame is being made for.
    void set_adjustments(const pin::WireAdjustments& adjustments) { adjustments_ = adjustments; }
    // Adjustments and history together: put back after a failed job or a content snapshot, or
    // cleared once the drawing was flattened into a new original.
    void restore_adjustments(const pin::WireAdjustments& adjustments, PinAdjustmentHistory history) {
        adjustments_ = adjustments;
        history_ = std::move(history);
    }

private:
    // The view changes the picture together with what it draws of it (PinView::set_current).
    friend class PinView;
    void set_current(std::shared_ptr<const image::BgraImage> current) { current_ = std::move(current); }
    void set_base(std::shared_ptr<const image::BgraImage> base) { base_ = std::move(base); }

    std::shared_ptr<const image::BgraImage> base_;
    std::shared_ptr<const image::BgraImage> current_;
    pin::WireAdjustments adjustments_;
    PinAdjustmentHistory history_;
    PinSnapshotHistory<PinContentSnapshot> snapshots_;
    std::optional<std::filesystem::path> source_file_;
    bool text_canvas_ = false;
    bool text_light_ = true;
};

}  // namespace brivanta::pin_window

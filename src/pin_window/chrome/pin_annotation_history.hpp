#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"

// The undo and redo of a pin in annotation mode: one key press steps exactly one history, the
// first that can take it: the annotation view's document, then the image processing, then the
// content snapshots taken when annotations were flattened into the pin image.
namespace brivanta::pin_window {

inline constexpr std::size_t kMaxPinSnapshots = 8;
inline constexpr std::uint64_t kPinSnapshotBudgetBytes = 134'217'728;

// A pin's content snapshots, newest last. `Snapshot` answers `base_width()` and `base_height()`;
// each entry is counted as width × height × 16 bytes.
template <class Snapshot>
class PinSnapshotHistory {
public:
    // A flatten: the content before it becomes undoable; the oldest entries go beyond 8 entries
    // or the byte budget, but never the last one.
    void push_flattened(Snapshot snapshot) {
        undo_.push_back(std::move(snapshot));
        while (undo_.size() > 1 && (undo_.size() > kMaxPinSnapshots || bytes(undo_) > kPinSnapshotBudgetBytes)) {
            undo_.erase(undo_.begin());
        }
    }
    // A new edit makes the redo side stale.
    void clear_redo() { redo_.clear(); }

    std::vector<Snapshot>& list(bool redo) { return redo ? redo_ : undo_; }
    const std::vector<Snapshot>& list(bool redo) const { return redo ? redo_ : undo_; }

private:
    static std::uint64_t bytes(const std::vector<Snapshot>& entries) {
        std::uint64_t sum = 0;
        for (const Snapshot& s : entries) sum += static_cast<std::uint64_t>(s.base_width()) * s.base_height() * 16;
        return sum;
    }

    std::vector<Snapshot> undo_;
    std::vector<Snapshot> redo_;
};

// What a step needs of the pin.
template <class Snapshot>
class PinHistoryHost {
public:
    virtual ~PinHistoryHost() = default;
    virtual bool has_annotation_view() const = 0;
    virtual bool annotation_can_step(bool redo) const = 0;
    // The document's undo or redo on the annotation view, with the OCR and masking follow-up.
    virtual void annotation_step(bool redo) = 0;
    virtual bool processing_can_step(bool redo) const = 0;
    virtual core::Result<void> check_finish_frame(const Snapshot& snapshot) const = 0;
    virtual Snapshot snapshot_content() = 0;
    virtual void restore_content(Snapshot snapshot) = 0;
    virtual core::Result<void> resize_to_finish_frame() = 0;
    virtual float zoom() const = 0;
    virtual void set_zoom(float zoom) = 0;
    virtual core::Result<void> reapply_annotation_mode() = 0;
    virtual void set_status(const core::BilingualText& text) = 0;
    virtual void redraw() = 0;
};

enum class PinHistoryStep : std::uint8_t {
    handled,     // taken here (or refused with a status text)
    processing,  // the processing history takes it
    nothing,     // no history has a step
};

// One step. A restored snapshot ends the step: the press is not handed on to the restored
// content's own history, so it never steps two histories at once.
template <class Snapshot>
PinHistoryStep step_pin_annotation_history(PinHistoryHost<Snapshot>& pin, PinSnapshotHistory<Snapshot>& history,
                                           bool redo) {
    if (pin.has_annotation_view() && pin.annotation_can_step(redo)) {
        pin.annotation_step(redo);
        return PinHistoryStep::handled;
    }
    if (pin.processing_can_step(redo)) return PinHistoryStep::processing;
    std::vector<Snapshot>& from = history.list(redo);
    if (from.empty()) return pin.has_annotation_view() ? PinHistoryStep::handled : PinHistoryStep::nothing;
    if (core::Result<void> fits = pin.check_finish_frame(from.back()); !fits) {
        pin.set_status(fits.error().message());
        pin.redraw();
        return PinHistoryStep::handled;
    }
    Snapshot target = std::move(from.back());
    from.pop_back();
    Snapshot current = pin.snapshot_content();
    const float zoom = pin.zoom();
    pin.restore_content(std::move(target));
    if (core::Result<void> resized = pin.resize_to_finish_frame(); !resized) {
        // Nothing is lost: the shown content and the removed snapshot both go back.
        Snapshot restored = pin.snapshot_content();
        pin.restore_content(std::move(current));
        pin.set_zoom(zoom);
        from.push_back(std::move(restored));
        pin.set_status(resized.error().message());
        return PinHistoryStep::handled;
    }
    history.list(!redo).push_back(std::move(current));
    if (core::Result<void> mode = pin.reapply_annotation_mode(); !mode) pin.set_status(mode.error().message());
    pin.redraw();
    return PinHistoryStep::handled;
}

// Whether the toolbar's undo (or redo) button has a step to offer.
template <class Snapshot>
bool pin_toolbar_history_enabled(const PinHistoryHost<Snapshot>& pin, const PinSnapshotHistory<Snapshot>& history,
                                 bool redo) {
    return (pin.has_annotation_view() && pin.annotation_can_step(redo)) || pin.processing_can_step(redo) ||
           !history.list(redo).empty();
}

}  // namespace brivanta::pin_window

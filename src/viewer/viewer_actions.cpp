/*
 * Answers from the given facts alone: an open dialog refuses everything, then each action has its
 * own condition.
 */
#include "viewer/viewer_actions.hpp"

namespace brivanta::viewer {

bool is_action_enabled(const ActionFacts& f, ViewerAction action) {
    if (f.dialog_open) return false;
    const bool ready = f.shown && f.full_pixels && !f.loading && !f.operation_pending;
    // A still image counts as playable, so rotation is held back only by an animation that
    // stopped.
    const bool playable = !f.animation || !f.animation_stopped;
    using enum ViewerAction;
    switch (action) {
    // These pass while a load runs and with no image shown, so a load can be cancelled or retried.
    case Open: case Recent: case More: case Properties: case Retry: case CancelLoad: case BrowsePages: case Restart:
        return true;
    case Previous: return f.has_previous;
    case Next: return f.has_next;
    case Fit: case ActualSize: return f.shown;
    case FullScreen: return !f.embedded;
    case RotateLeft: case RotateRight: return f.shown && f.full_pixels && playable;
    case PixelGrid: case PickColor: return f.shown && f.full_pixels;
    case Edit: case Crop: case Ocr: case Pin: case Copy: return ready;
    case Tools: return ready && !f.embedded;
    case DragFile: return f.shown && f.identified && !f.loading && !f.dragging_out;
    // Needs no shown image, only a known file that is neither loading nor under an operation.
    case SvgRasterSize: return f.identified && !f.loading && !f.operation_pending;
    case CopyPath: case Reveal: return f.has_path;
    case CopyFile: return f.identified && !f.loading;
    case Rename: case Recycle: return f.shown && f.identified && !f.loading && !f.operation_pending;
    case PlayPause: case NextFrame: case Continue: return playable;
    }
    // Each enumerator returns above, so only a value outside the enum gets here.
    return false;
}

}  // namespace brivanta::viewer

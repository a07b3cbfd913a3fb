#pragma once

#include <cstdint>

// The viewer's actions: what every toolbar button, menu entry and several keys end in, with the
// one rule that says whether an action may run now (the toolbar draws buttons by it too).
namespace brivanta::viewer {

enum class ViewerAction : std::uint8_t {
    Open = 0, Recent = 1, Previous = 2, Next = 3, Fit = 4, ActualSize = 5, FullScreen = 6, RotateLeft = 7,
    RotateRight = 8, PixelGrid = 9, PickColor = 10, Edit = 11, Crop = 12, Ocr = 13, Pin = 14, Tools = 15, Copy = 16,
    DragFile = 17, More = 18, Properties = 19, SvgRasterSize = 20, CopyPath = 21, CopyFile = 22, Rename = 23,
    Recycle = 24, Reveal = 25, Retry = 26, CancelLoad = 27, BrowsePages = 28, PlayPause = 29, NextFrame = 30,
    Restart = 31, Continue = 32,
};

// What the rule reads of the viewer and its window.
struct ActionFacts {
    bool dialog_open = false;       // a file action or size dialog asks something: nothing else runs
    bool shown = false;             // an image is shown
    bool full_pixels = false;       // the shown image is the file's own pixels, not a sampled preview
    bool loading = false;
    bool operation_pending = false; // a file operation or a hand-over runs
    bool identified = false;        // the shown file's identity is known
    bool embedded = false;          // the viewer lives inside another window
    bool has_path = false;
    bool has_previous = false;      // the folder has an entry before the current one (no wrap)
    bool has_next = false;
    bool animation = false;
    bool animation_stopped = false; // the animation was cancelled or failed
    bool dragging_out = false;      // a drag of the source file runs
};

bool is_action_enabled(const ActionFacts& facts, ViewerAction action);

}  // namespace brivanta::viewer

#pragma once

// Scrolling a text area while a selection drag holds the pointer beyond its edges: the nearer
// the pointer comes to an edge (or the farther past it), the faster the text moves, up to 720
// points a second, and a frame that came late moves it by at most 50 ms of travel.
namespace brivanta::ui {

struct AutoscrollStep {
    bool changed = false;
    // 0 at the top, negative when scrolled down (−overflow at the end).
    float offset = 0;
    friend bool operator==(const AutoscrollStep&, const AutoscrollStep&) = default;
};

// One step for the viewport [top, bottom) (window points), the current offset (0 … −overflow),
// the content's overflow (the largest downward scroll), the pointer's y and the seconds since the
// last step. Inputs that are not finite or not consistent move nothing.
AutoscrollStep drag_autoscroll(float top, float bottom, float offset, float overflow, float pointer_y, double elapsed);

}  // namespace brivanta::ui

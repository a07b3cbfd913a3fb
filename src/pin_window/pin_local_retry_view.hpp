#pragma once

#include <vector>

#include "ui/element.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// What a pin draws for the local line retry, placed by the displayed image: the "pin-local-start"
// button ("重识别此行") in the image's bottom right corner while recognised text is selected, and
// the "pin-local-candidate" popup with the title, the candidate text, the status and the copy,
// retry and discard buttons once a retry started.
namespace brivanta::pin_window {

class PinView;

std::vector<ui::Element> pin_local_retry_overlays(PinView& view, ui::Window& window);

// Where the popup goes inside the displayed image rectangle (x, y, w, h, logical pixels): width
// min(max(w − 16, 1), 320) with its right edge 8 px inside, its top 48 px (with the find bar) or
// 4 px below the image's top, but never more than 230 px above its bottom.
struct CandidatePopupPlace {
    float left = 0, top = 0, width = 0, max_height = 0;
    friend bool operator==(const CandidatePopupPlace&, const CandidatePopupPlace&) = default;
};
CandidatePopupPlace place_candidate_popup(float x, float y, float w, float h, bool find_bar_shown);

}  // namespace brivanta::pin_window

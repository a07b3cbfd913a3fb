#pragma once

namespace brivanta::long_clip {

// How a navigation beside the clipped image shows it along the axis (navigation pixels): the
// readable map at a legible scale that scrolls with the view, the full ruler always whole.
struct NavigationScroll {
    float scale = 0;           // navigation pixels per clipped pixel
    float centring = 0;        // free space before an image shorter than the navigation
    float content_offset = 0;  // how far a longer image is shifted back
    float indicator_start = 0;
    float indicator_length = 0;
    friend bool operator==(const NavigationScroll&, const NavigationScroll&) = default;
};

// `visible_start` and `visible_length`: the part of the clipped image the viewport shows, in
// clipped pixels along the axis.
NavigationScroll clip_navigation_scroll(bool ruler, float along_extent, float cross_extent, float clipped_along,
                                        float clipped_cross, float visible_start, float visible_length);

// The clipped along position under a navigation position (pixels from the navigation's start).
float navigation_to_clipped(const NavigationScroll& scroll, float position);

}  // namespace brivanta::long_clip

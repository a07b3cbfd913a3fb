/*
 * Places the image strip and its viewport indicator along the navigation, and maps a navigation
 * position back to the clipped image by undoing the same scale and shifts.
 */
#include "long_clip/clip_navigation.hpp"

#include <algorithm>

namespace brivanta::long_clip {

NavigationScroll clip_navigation_scroll(bool ruler, float along_extent, float cross_extent, float clipped_along,
                                        float clipped_cross, float visible_start, float visible_length) {
    NavigationScroll n;
    const float length = std::max(clipped_along, 1.0f);
    n.scale = ruler ? std::max(along_extent, 0.0f) / length : std::clamp(cross_extent / std::max(clipped_cross, 1.0f), 0.000001f, 1.0f);
    const float scaled = length * n.scale;
    const float visible = std::clamp(visible_length, 0.0f, length);
    const float range = length - visible;
    // The scrolled share drives both content and indicator, so at 1 both reach their ends
    // together; with the whole image visible it stays 0 and no division by zero occurs.
    const float fraction = range > 0 ? std::clamp(visible_start / range, 0.0f, 1.0f) : 0;
    if (scaled < along_extent) n.centring = (along_extent - scaled) / 2;
    else n.content_offset = (scaled - along_extent) * fraction;
    const float track = std::min(scaled, along_extent);
    // The minimum of 18 is itself capped by the track, which keeps the clamp bounds in order on a
    // very short track.
    n.indicator_length = std::clamp(track * visible / length, std::min(18.0f, track), track);
    n.indicator_start = n.centring + (track - n.indicator_length) * fraction;
    return n;
}

float navigation_to_clipped(const NavigationScroll& scroll, float position) {
    return (position - scroll.centring + scroll.content_offset) / scroll.scale;
}

}  // namespace brivanta::long_clip

#pragma once

#include <memory>
#include <optional>

#include "image/bgra_image.hpp"
#include "ui/element.hpp"
#include "ui/render_image.hpp"
#include "ui/window.hpp"
#include "viewer/video_view.hpp"

// What every host of a video view draws alike: the player area (the newest frame fitted, its
// subtitles, the message why nothing plays) and the seek bar with the drag that follows it.
namespace brivanta::viewer {

inline constexpr ui::Rgba kVideoBar{36, 36, 40, 255};
inline constexpr ui::Rgba kVideoButton{56, 56, 62, 255};
inline constexpr ui::Rgba kVideoActive{40, 96, 170, 255};

class VideoSurface {
public:
    // `focus`: the view's focus handle, which a press on the picture or the seek bar takes.
    VideoSurface(VideoView& view, ui::FocusHandle focus) : view_(view), focus_(std::move(focus)) {}
    VideoSurface(const VideoSurface&) = delete;
    VideoSurface& operator=(const VideoSurface&) = delete;

    const ui::FocusHandle& focus() const { return focus_; }
    // The picture: a left press focuses the view and plays or pauses.
    ui::Element player_area();
    // "video-progress": a press seeks to the pointer and starts a drag the view's root follows.
    ui::Element seek_bar();
    // The root's listeners that follow a drag of the seek bar: it ends, with the last position,
    // when the button is released, and without one when the left button no longer is pressed.
    ui::Element track_drag(ui::Element root);
    // Ends a drag (and the pointer capture) with `fraction` as its last seek, if any.
    void end_drag(ui::Window& window, std::optional<float> fraction);

private:
    float seek_fraction_at(float x) const;

    VideoView& view_;
    ui::FocusHandle focus_;
    ui::Bounds seek_bar_{};
    std::shared_ptr<const image::BgraImage> shown_pixels_;
    ui::RenderImage shown_image_;
};

}  // namespace brivanta::viewer

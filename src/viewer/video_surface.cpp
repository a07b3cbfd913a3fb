/*
 * Draws a video view's picture with its message and subtitles, draws its seek bar, and turns
 * presses on them into calls on the view. Each element is built from the view's state at that
 * moment, and painting reports back which frame was drawn. A press on the bar stores the bar's
 * bounds and starts a drag in the view; the listeners added to the root then turn pointer
 * positions into fractions using those stored bounds. The listeners and the canvas capture `this`,
 * so the surface has to outlive the elements it builds.
 */
#include "viewer/video_surface.hpp"

#include <algorithm>

#include "settings/ui_language.hpp"
#include "ui/painter.hpp"

namespace brivanta::viewer {

namespace {

// An alpha of 0xCC is 204 of 255, or 80 percent, so the picture still shows faintly behind the
// text.
constexpr ui::Rgba kSubtitleBack{0, 0, 0, 0xCC};

// The picture fitted inside `bounds` with its aspect ratio kept, centred.
ui::Bounds fitted(const ui::Bounds& bounds, float width, float height) {
    // The smaller ratio lets both sides fit. A 1920 × 1080 picture in 960 × 1000 bounds gets
    // min(0.5, 0.93) = 0.5, so it is drawn 960 × 540 with 230 free above and below. Width and
    // height must not be zero.
    const float scale = std::min(bounds.size.width / width, bounds.size.height / height);
    const float w = width * scale, h = height * scale;
    return {{bounds.origin.x + (bounds.size.width - w) / 2, bounds.origin.y + (bounds.size.height - h) / 2}, {w, h}};
}

}  // namespace

ui::Element VideoSurface::player_area() {
    const auto& newest = view_.frames().newest;
    // Buffers are compared by address, so the render image is rebuilt only for new pixels. Holding
    // `shown_pixels_` keeps the old buffer alive, so a new frame cannot turn up at the same
    // address and be taken for the old one.
    if (newest && newest->image.get() != shown_pixels_.get()) {
        shown_pixels_ = newest->image;
        shown_image_ = ui::RenderImage::create({newest->image});
    }
    // With no newest frame an empty image is drawn, even though the last one is still cached;
    // otherwise the previous file's picture would stay visible.
    const ui::RenderImage image = newest ? shown_image_ : ui::RenderImage();
    // Captured together with the image, so that painting reports the frame it really drew even if
    // the view has taken a newer one since.
    const std::uint64_t serial = newest ? newest->serial : 0;
    ui::Element area = ui::div()
                           .id_as("video-player-area")
                           .grow(1)
                           .min_h(ui::Length::px(0))
                           .overflow_hidden()
                           .bg({0, 0, 0, 255})
                           .child(ui::canvas([this, image, serial](const ui::Bounds& bounds, ui::Painter& painter) {
                                      // This guards the divisions in `fitted` and also skips the
                                      // report below: a frame that had no room to be drawn does
                                      // not count as painted.
                                      if (image.is_empty() || bounds.size.width <= 0 || bounds.size.height <= 0) return;
                                      const auto& frame = *image.frame(0);
                                      painter.paint_image(image,
                                                          fitted(bounds, static_cast<float>(frame.width),
                                                                 static_cast<float>(frame.height)),
                                                          1, 0);
                                      // Called after the paint because the view takes this frame
                                      // as the one on screen, which is the one its exports use.
                                      view_.on_frame_painted(serial);
                                  })
                                      .id_as("video-frame")
                                      .over_parent())
                           .on(ui::EventType::mouse_down, [this](const ui::InputEvent& event, ui::EventContext& cx) {
                               const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                               if (!down || down->button != ui::MouseButton::left) return;
                               cx.stop_propagation();
                               cx.window().focus(focus_);
                               view_.toggle_play();
                               cx.window().refresh();
                           });
    std::optional<std::string> message;
    // The invitation applies only without a current file; with one, the view's own message tells
    // why nothing plays.
    if (!view_.current_path()) {
        message = std::string(settings::pick_ui_text("打开一个视频文件开始播放", "Open a video to start playing"));
    } else if (const auto failed = view_.player_message()) {
        message = settings::pick_ui_text_pair(*failed);
    }
    if (message)
        area = std::move(area).child(ui::div().over_parent().flex_col().items(ui::Align::center).justify(ui::Justify::center).child(
            ui::div().id_as("video-message").padding({8, 14, 8, 14}).rounded(ui::Corners::all(6)).bg(kVideoBar).child(ui::text(*message))));
    // Text is looked up on each build, and an empty result adds no element, so no dark box is left
    // between cues.
    if (const std::string cue = view_.subtitle_text(); !cue.empty())
        area = std::move(area).child(ui::div()
                                         .id_as("video-subtitles")
                                         .absolute()
                                         .left(0)
                                         .right(0)
                                         .bottom(16)
                                         .padding({0, 18, 0, 18})
                                         .flex_row()
                                         .justify(ui::Justify::center)
                                         .child(ui::div()
                                                    .max_w(ui::Length::px(900))
                                                    .max_h(ui::Length::px(140))
                                                    .padding({7, 12, 7, 12})
                                                    .rounded(ui::Corners::all(6))
                                                    .bg(kSubtitleBack)
                                                    .font_size(18)
                                                    .text_color({255, 255, 255, 255})
                                                    .child(ui::text(cue))));
    return area;
}

ui::Element VideoSurface::seek_bar() {
    const video::PlayerPosition at = view_.position();
    // The division is done in double because nanosecond counts outgrow a float's precision. 30 s
    // of 120 s gives 0.25; an unknown duration draws an empty bar, and a position past the end is
    // clamped to a full one.
    const float fraction = at.duration > video::MediaTime(0)
                               ? std::clamp(static_cast<float>(static_cast<double>(at.position.count()) /
                                                               static_cast<double>(at.duration.count())),
                                            0.0f, 1.0f)
                               : 0.0f;
    return ui::div()
        .id_as("video-progress")
        .h(ui::Length::px(14))
        .flex_col()
        .justify(ui::Justify::center)
        .cursor(ui::CursorKind::pointing_hand)
        .child(ui::div()
                   .h(ui::Length::px(4))
                   .rounded(ui::Corners::all(2))
                   .bg(kVideoButton)
                   .child(ui::div().h(ui::Length::full()).w(ui::Length::frac(fraction)).bg(kVideoActive)))
        .on(ui::EventType::mouse_down, [this](const ui::InputEvent& event, ui::EventContext& cx) {
            const auto* down = std::get_if<ui::MouseDownEvent>(&event);
            if (!down || down->button != ui::MouseButton::left) return;
            cx.stop_propagation();
            cx.window().focus(focus_);
            // Must be stored before `seek_fraction_at` is called, which reads it; the root's
            // listeners also depend on this copy for the rest of the drag.
            seek_bar_ = cx.bounds();
            view_.begin_seek_drag(seek_fraction_at(down->position.x));
            // The view starts no drag without a player or a known duration, and then there is
            // nothing to capture the pointer for.
            if (view_.seek_dragging()) cx.window().capture_pointer(ui::ElementId("video-progress"));
            cx.window().refresh();
        });
}

ui::Element VideoSurface::track_drag(ui::Element root) {
    return std::move(root)
        .on(ui::EventType::mouse_move,
            [this](const ui::InputEvent& event, ui::EventContext& cx) {
                const auto* move = std::get_if<ui::MouseMoveEvent>(&event);
                // Moves outside a drag are left to propagate, so other elements still get them.
                if (!move || !view_.seek_dragging()) return;
                cx.stop_propagation();
                // The release was missed. No new position is given, but the view still sends the
                // last one it held back.
                if (move->pressed_button != ui::MouseButton::left) return end_drag(cx.window(), std::nullopt);
                // Unforced, so the view may hold this position back instead of seeking at each
                // move.
                view_.update_seek_drag(seek_fraction_at(move->position.x), false);
            })
        .on(ui::EventType::mouse_up, [this](const ui::InputEvent& event, ui::EventContext& cx) {
            const auto* up = std::get_if<ui::MouseUpEvent>(&event);
            if (!up || !view_.seek_dragging()) return;
            cx.stop_propagation();
            end_drag(cx.window(), seek_fraction_at(up->position.x));
        });
}

void VideoSurface::end_drag(ui::Window& window, std::optional<float> fraction) {
    // Does nothing in the view when no drag runs; the capture is released either way.
    view_.end_seek_drag(fraction);
    if (window.pointer_captured()) window.release_pointer();
    window.refresh();
}

float VideoSurface::seek_fraction_at(float x) const {
    // The bounds are empty until the first press on the bar, and dividing by that width would give
    // no usable fraction.
    if (seek_bar_.size.width <= 0) return 0.0f;
    // For a bar at x 100 that is 400 wide, a pointer at 200 gives 0.25 and one at 600 is clamped
    // to 1.
    return std::clamp((x - seek_bar_.origin.x) / seek_bar_.size.width, 0.0f, 1.0f);
}

}  // namespace brivanta::viewer

#pragma once

#include <memory>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/pointer.hpp"
#include "capture_view/capture_view.hpp"
#include "settings/preferences.hpp"

// The capture the capture-window benchmarks measure: a busy 1920 × 1080 frozen desktop (or one of
// another size) with an area of 1400 × 800 and 100 rectangles and arrows drawn inside it.
namespace brivanta::bench {

inline constexpr std::uint32_t kWidth = 1920, kHeight = 1080;

inline std::shared_ptr<const image::BgraImage> busy_desktop(std::uint32_t width = kWidth,
                                                          std::uint32_t height = kHeight) {
    auto image = std::make_shared<image::BgraImage>();
    image->width = width;
    image->height = height;
    image->pixels.resize(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            auto* p = &image->pixels[(std::size_t{y} * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 3 + y);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
            p[3] = 255;
        }
    }
    return image;
}

// A view over the desktop with 100 rectangles and arrows drawn inside the area (given unless
// `with_area` is false: the view then waits for one, hovering).
inline capture_view::CaptureView busy_view(bool with_area = true, std::uint32_t width = kWidth,
                                           std::uint32_t height = kHeight) {
    capture_view::CaptureViewInput input;
    input.source.canvas = {0, 0, width, height};
    input.source.images = {{busy_desktop(width, height), {0, 0, width, height}}};
    input.screens = {{0, 0, width, height}};
    if (with_area) input.initial_area = image::PixelRect{200, 150, 1400, 800};
    input.settings = settings::default_settings({});
    auto view = capture_view::new_capture_view(std::move(input));
    view.session.set_activated(true);
    for (int i = 0; i < 100; ++i) {
        const auto tool = i % 2 == 0 ? annotation::Tool::Rectangle : annotation::Tool::Arrow;
        view.editing.apply(annotation::editor_set_tool, tool);
        const float x = 220.0f + static_cast<float>(i % 10) * 130.0f, y = 170.0f + static_cast<float>(i / 10) * 75.0f;
        view.editing.apply(annotation::editor_begin_drawing, {x, y}, false);
        view.editing.apply(annotation::editor_pointer_move, {x + 110.0f, y + 60.0f});
        view.editing.apply(annotation::editor_commit_gesture);
    }
    view.editing.apply(annotation::editor_set_tool, annotation::Tool::Crop);
    return view;
}

}  // namespace brivanta::bench

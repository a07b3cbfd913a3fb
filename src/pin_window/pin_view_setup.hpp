#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "image/bgra_image.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin_window/pin_adjustment_history.hpp"
#include "selection_finish/style.hpp"

namespace brivanta::pin_window {

// What a new pin view starts with.
struct PinViewSetup {
    // The image before adjustments.
    std::shared_ptr<const image::BgraImage> base;
    pin::WireAdjustments adjustments;
    PinAdjustmentHistory history;
    float zoom = 1.0f;
    bool exact = false;
    std::uint8_t opacity = 255;
    bool locked = false;
    bool always_on_top = true;
    bool window_shadow = true;
    bool click_through = false;
    std::optional<std::filesystem::path> source_file;
    std::string title;
    // The finish frame the content is shown in (rounded corners, shadow, border); kept only when
    // it changes the look.
    std::optional<selection_finish::SelectionFinishStyle> finish;
    // A text pin: `base` is its blank canvas and its text objects come with the drawing.
    bool text_canvas = false;
    // The look the text pin opened in: its canvas and its default text colour follow it.
    bool text_light = true;
};

}  // namespace brivanta::pin_window

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "capture_window_display_fixture.hpp"
#include "../ui/xdotool.hpp"
#include "canvas/magnifier_panel.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_window/capture_window_root.hpp"
#include "settings/ui_language.hpp"
#include "support/temp_data_dir.hpp"

// The magnifier of a capture window over a two-coloured 800 × 600 canvas at the top-left corner of
// the display, driven by XTest: it shows beside the pointer before an area exists, with the colour
// under the pointer, and goes once an area is chosen or it is switched off.
namespace brivanta::capture_window {
namespace {

using ui::testing::xdotool;

// The canvas: blue on the left half, orange on the right, as BGRA bytes.
constexpr std::array<std::uint8_t, 4> kLeft{0xC0, 0x40, 0x20, 0xFF};   // #2040C0
constexpr std::array<std::uint8_t, 4> kRight{0x10, 0x80, 0xF0, 0xFF};  // #F08010

class CaptureMagnifierDisplay : public testing::CaptureWindowDisplayTest {
protected:
    ui::Window& open_capture() {
        auto layer = std::make_shared<image::BgraImage>();
        layer->width = kWidth;
        layer->height = kHeight;
        layer->pixels.resize(std::size_t{kWidth} * kHeight * 4);
        for (std::size_t i = 0; i < std::size_t{kWidth} * kHeight; ++i) {
            const auto& colour = (i % kWidth) < kWidth / 2 ? kLeft : kRight;
            std::copy(colour.begin(), colour.end(), layer->pixels.begin() + static_cast<std::ptrdiff_t>(i * 4));
        }
        CaptureWindowServices services;
        services.places = {data_.path(), data_.path()};
        ui::Window& window = open_capture_window(std::move(layer), std::nullopt, services);
        root().view().switches.set_key_hints_setting(false);
        return window;
    }

    void move_to(ui::Window& window, int x, int y) {
        xdotool({"mousemove", std::to_string(x), std::to_string(y)});
        ASSERT_TRUE(wait_until([&] {
            return root().view().pointer.position() == core::Point<std::int32_t>{x, y};
        }));
        draw_frame(window);
    }

    // The bounding box of the presented pixels of exactly `colour` (the canvas itself shows dimmed,
    // so only the magnifier shows the pointer's colour undimmed); none when there are none.
    std::optional<image::PixelRect> undimmed_box(ui::Window& window, const std::array<std::uint8_t, 4>& colour) {
        draw_frame(window);
        const auto done = read_back(window, {0, 0, 800, 600});
        std::int64_t x0 = 800, y0 = 600, x1 = -1, y1 = -1;
        for (std::int64_t y = 0; y < 600; ++y) {
            for (std::int64_t x = 0; x < 800; ++x) {
                const auto i = static_cast<std::size_t>((y * 800 + x) * 4);
                if (i + 3 >= done.bgra.size()) continue;
                if (done.bgra[i] == colour[0] && done.bgra[i + 1] == colour[1] && done.bgra[i + 2] == colour[2]) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
            }
        }
        if (x1 < 0) return std::nullopt;
        return image::PixelRect{static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0),
                                static_cast<std::uint32_t>(x1 - x0 + 1), static_cast<std::uint32_t>(y1 - y0 + 1)};
    }

    // The texts of this frame's elements.
    std::vector<std::string> texts(ui::Window& window) {
        std::vector<std::string> found;
        std::function<void(const ui::Element&)> collect = [&](const ui::Element& e) {
            if (!e.text.empty()) found.push_back(e.text);
            for (const auto& child : e.children) collect(child);
        };
        collect(root().render(window));
        return found;
    }

    static bool holds(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

};

TEST_F(CaptureMagnifierDisplay, ItShowsThePointersColourBesideThePointerBeforeAnArea) {
    ui::Window& window = open_capture();
    move_to(window, 200, 150);
    EXPECT_TRUE(holds(texts(window), "#2040C0"));
    EXPECT_TRUE(holds(texts(window), "( 200 , 150 )"));
    // The undimmed pixels stand in the panel, which stands where the panel's placement puts it
    // beside the pointer.
    const auto box = undimmed_box(window, kLeft);
    ASSERT_TRUE(box);
    const auto origin = canvas::magnifier_panel_origin({200, 150}, {{0, 0}, {800, 600}},
                                                       canvas::magnifier_panel_height(canvas::magnifier_shortcut_hint()));
    EXPECT_GE(box->x, origin.x);
    EXPECT_GE(box->y, origin.y);
    EXPECT_LE(box->x + box->width, origin.x + canvas::kMagnifierWidth);
    EXPECT_FALSE(box->x <= 200 && 200 < box->x + box->width && box->y <= 150 && 150 < box->y + box->height)
        << "the panel stands beside the pointer, not over it";

    // Over the other half it reads the other colour.
    move_to(window, 600, 300);
    EXPECT_TRUE(holds(texts(window), "#F08010"));
    EXPECT_FALSE(undimmed_box(window, kLeft));
    EXPECT_TRUE(undimmed_box(window, kRight));
}

TEST_F(CaptureMagnifierDisplay, ItGoesWithAnAreaOrWhenSwitchedOff) {
    ui::Window& window = open_capture();
    move_to(window, 200, 150);
    ASSERT_TRUE(holds(texts(window), "#2040C0"));
    root().view().switches.set_magnifier(false);
    EXPECT_FALSE(holds(texts(window), "#2040C0"));
    EXPECT_FALSE(undimmed_box(window, kLeft));
    root().view().switches.set_magnifier(true);
    ASSERT_TRUE(holds(texts(window), "#2040C0"));

    // A drag draws an area: the magnifier is gone, the area shows its own pixels undimmed.
    xdotool({"mousedown", "1", "mousemove", "250", "200", "mousemove", "300", "250", "mouseup", "1"});
    ASSERT_TRUE(wait_until([&] { return capture_view::selection_rect(root().view()).has_value(); }));
    EXPECT_FALSE(holds(texts(window), "#2040C0"));
}

// Without a sample the magnifier starts from the system pointer, not from a pointer pixel the
// window's motion events left behind.
TEST_F(CaptureMagnifierDisplay, WithoutASampleItStartsFromTheSystemPointer) {
    ui::Window& window = open_capture();
    move_to(window, 200, 150);
    root().view().switches.set_magnifier(false);
    ASSERT_FALSE(holds(texts(window), "( 200 , 150 )"));  // the sample is dropped
    root().view().pointer.move_to({600, 40});
    root().view().switches.set_magnifier(true);
    const auto shown = texts(window);
    EXPECT_TRUE(holds(shown, "( 200 , 150 )"));
    EXPECT_TRUE(holds(shown, "#2040C0"));
    EXPECT_EQ(root().view().pointer.position(), (core::Point<std::int32_t>{200, 150}));
}

// Shift pressed over the canvas switches the read-out to decimal components and keeps it there
// while held and after; pressing it again switches back.
TEST_F(CaptureMagnifierDisplay, ShiftSwitchesTheColourToRgb) {
    ui::Window& window = open_capture();
    move_to(window, 200, 150);
    ASSERT_TRUE(holds(texts(window), "#2040C0"));
    xdotool({"keydown", "shift"});
    ASSERT_TRUE(wait_until([&] { return root().view().hover_keys.rgb_colour; }));
    EXPECT_TRUE(holds(texts(window), "rgb(32, 64, 192)"));
    EXPECT_FALSE(holds(texts(window), "#2040C0"));
    xdotool({"keyup", "shift"});
    ASSERT_TRUE(wait_until([&] { return !root().view().hover_keys.shift_down; }));
    EXPECT_TRUE(holds(texts(window), "rgb(32, 64, 192)"));
    xdotool({"key", "shift"});
    ASSERT_TRUE(wait_until([&] { return !root().view().hover_keys.rgb_colour; }));
    EXPECT_TRUE(holds(texts(window), "#2040C0"));
}

}  // namespace
}  // namespace brivanta::capture_window

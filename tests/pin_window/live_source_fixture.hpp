#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "pin_window/live/live_pin_controller.hpp"
#include "pin_window/live/live_pin_geometry.hpp"
#include "pin_window/live/live_pin_source.hpp"

namespace brivanta::pin_window::testing {

// A shown source window: the window itself at (100, 80), 800 × 600, inside a frame from (96, 60).
inline LiveSourceState visible_source() {
    LiveSourceState state;
    // The outer rectangle spans x 96 to 904 and y 60 to 684, the frame below x 100 to 900 and y 80
    // to 680. The margins are thus 4 left, right and bottom but 20 on top, so mixing up the two
    // rectangles shifts x and y by different amounts.
    state.window_rect = {96, 60, 808, 624};
    state.frame_rect = {100, 80, 800, 600};
    state.client_origin = {100, 80};
    state.client_size = {800, 600};
    state.status = LiveSourceStatus::visible;
    return state;
}

// A source window whose pixel at (x, y) of its own image is (x, y, 7, 255).
struct FakeWindows : LiveWindowSystem {
    // Must hold at least one state before the first query, since the index is taken from size() -
    // 1.
    std::vector<LiveSourceState> states;  // one per query, the last one repeats
    std::size_t queries = 0;
    core::Size<std::uint32_t> size{800, 600};
    int readers_opened = 0;

    LiveSourceState query(const LivePinSource&) override {
        // With two states, queries 0, 1 and 2 give states 0, 1 and 1.
        const LiveSourceState state = states[std::min(queries, states.size() - 1)];
        ++queries;
        return state;
    }

    core::Result<std::unique_ptr<LiveWindowReader>> open_reader(const LivePinSource&) override {
        ++readers_opened;
        struct Reader : LiveWindowReader {
            // Copied when the reader is opened, so a later change of FakeWindows::size shows only
            // in readers opened after it.
            core::Size<std::uint32_t> size_;
            explicit Reader(core::Size<std::uint32_t> s) : size_(s) {}
            core::Result<core::Size<std::uint32_t>> size() override { return size_; }
            core::Result<image::BgraImage> read(const DesktopRect& area) override {
                image::BgraImage image;
                image.width = area.width;
                image.height = area.height;
                for (std::uint32_t y = 0; y < area.height; ++y) {
                    for (std::uint32_t x = 0; x < area.width; ++x) {
                        // The coordinates are cut to a byte: column 10 of an area at x 250 is 260
                        // and is stored as 4. The sum is signed, so an area that starts left of 0
                        // works too.
                        image.pixels.insert(image.pixels.end(),
                                            {static_cast<std::uint8_t>(area.x + static_cast<std::int32_t>(x)),
                                             static_cast<std::uint8_t>(area.y + static_cast<std::int32_t>(y)), 7, 255});
                    }
                }
                return image;
            }
            bool take_damage() override { return true; }
        };
        return std::unique_ptr<LiveWindowReader>(std::make_unique<Reader>(size));
    }
};

// The live window as a test sees it: what was asked of it, counted.
struct FakeWindow : LivePinWindowHost {
    std::vector<DesktopRect> placed;
    int repaints = 0;
    core::Point<std::int32_t> pointer_at{0, 0};
    bool pointer_known = true;
    bool menu = false;
    // Keeps the last rectangle after close_menu, which clears only the flag.
    std::optional<DesktopRect> menu_rect;
    bool transparent = false;
    std::uint8_t opacity = 255;
    bool grabbed = false;
    std::vector<bool> raised;  // restore flag per call

    core::Result<void> place(const DesktopRect& rect) override {
        placed.push_back(rect);
        return core::ok();
    }
    void repaint() override { ++repaints; }
    std::optional<core::Point<std::int32_t>> pointer() override {
        // The explicit optional gives both branches a common type, which a bare point and nullopt
        // lack.
        return pointer_known ? std::optional(pointer_at) : std::nullopt;
    }
    DesktopRect work_area_at(core::Point<std::int32_t>) override { return {0, 0, 1920, 1040}; }
    void grab_pointer(bool on) override { grabbed = on; }
    core::Result<void> open_menu(const DesktopRect& rect) override {
        menu = true;
        menu_rect = rect;
        return core::ok();
    }
    void close_menu() override { menu = false; }
    bool menu_open() const override { return menu; }
    bool click_through() const override { return transparent; }
    core::Result<void> set_click_through(bool on) override {
        transparent = on;
        return core::ok();
    }
    void set_opacity(std::uint8_t value) override { opacity = value; }
    void bring_source_forward(bool restore) override { raised.push_back(restore); }
};

}  // namespace brivanta::pin_window::testing

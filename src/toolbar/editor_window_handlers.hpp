#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "ui/input.hpp"
#include "ui/painter.hpp"

// Small handlers of the recording window and the long-image editor chrome, built against the
// hosts' own state.
namespace brivanta::toolbar {

// The start delays the recording window offers, in seconds.
bool is_recording_delay(std::uint32_t seconds);

struct RecordingDelayHost {
    std::function<void(std::uint32_t)> set_delay;  // into the window's recording options
    std::function<void()> save_options;            // recording.json; shows its own failure
    std::function<void()> close_menu;
    std::function<void()> render;
};
// A picked delay, also the one already set: stored, saved at once, menu closed, re-rendered.
void choose_recording_delay(std::uint32_t seconds, const RecordingDelayHost& host);

// A key-up of Space ends the Space-held state; true when the editor must re-render.
bool release_space(const ui::KeyUpEvent& key, bool& space_held);

// The long-image editor's corner marker: a 4-pixel triangle at the bounds' top-left corner in the
// colour at half opacity.
void paint_corner_marker(const ui::Bounds& bounds, std::uint32_t rgb, ui::Painter& painter);

}  // namespace brivanta::toolbar

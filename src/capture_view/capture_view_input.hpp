#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "capture/session_lock.hpp"
#include "capture_view/cursor_overlay.hpp"
#include "capture_view/style_memory_input.hpp"
#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"
#include "platform/window_system.hpp"
#include "render/scene.hpp"
#include "selection_finish/style.hpp"
#include "settings/preferences.hpp"
#include "settings/quick_action_recipe.hpp"
#include "settings/selection_style_store.hpp"
#include "settings/settings_record.hpp"

namespace brivanta::capture_view {

// What a host hands to `new_capture_view`: the frozen layers in canvas pixels (the canvas starts at
// 0, 0), the screens of the capture in canvas pixels, the start screen, the area already chosen,
// the session lock and the windows recorded before the freeze.
struct CaptureViewInput {
    render::SceneSource source;
    std::vector<image::PixelRect> screens;
    std::size_t screen_index = 0;
    std::optional<image::PixelRect> initial_area;
    std::shared_ptr<capture::CaptureSessionLock> session_lock;
    std::optional<CursorOverlay> cursor_overlay;
    std::vector<platform::TopLevelWindow> window_list;
    settings::Settings settings;
    settings::SelectionFinishStyle finish_style;
    // The remembered look of each finish preset and the preset the current style belongs to.
    settings::PresetTable finish_looks = selection_finish::list_selection_finish_presets();
    std::uint8_t finish_preset = 0;
    // The desktop's top-left corner in global pixels: canvas (0, 0).
    core::Point<std::int32_t> desktop_origin;
    StyleMemoryInput style_memory;
    // Where settings.json lives, for the switches the view stores itself; none: nothing is stored.
    std::optional<settings::SettingsPlaces> settings_places;
    // BRIVANTA_PIN_HANDOFF_QA is "1": hand-overs to pins write their trace record.
    bool pin_handoff_qa = false;
    // The quick action the capture was started for.
    std::optional<settings::QuickActionRecipe> quick_action;
};

}  // namespace brivanta::capture_view

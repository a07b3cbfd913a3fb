/*
 * Opens tool windows and keeps one handle per window key in a global of the application. A request
 * first looks under its key for an idle window whose root is of the wanted type and gives it new
 * content. Otherwise a size is worked out from the primary display, a window is opened and its
 * handle is recorded. Both paths build the view through the caller's callback and then attach the
 * close guard to that view.
 */
#include "tools/tool_host.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "capture/startup_records.hpp"
#include "platform/primary_monitor.hpp"
#include "save_panel/save_panel_window.hpp"

namespace brivanta::tools {

namespace {

// A registry set beforehand is kept together with its startup_trace flag; otherwise the first use
// creates an empty one with tracing off.
ToolWindowRegistry& registry(ui::App& app) {
    if (!app.has_global<ToolWindowRegistry>()) app.set_global(ToolWindowRegistry{});
    return app.global<ToolWindowRegistry>();
}

// The open window under the key when its view is of that type and idle; probing failures count
// as "none", so a new window opens instead.
ui::Window* idle_window(ui::App& app, const ToolWindowRegistry& known, const std::string& key, std::type_index view_type) {
    const auto found = known.windows.find(key);
    if (found == known.windows.end()) return nullptr;
    ui::Window* window = app.window(found->second);
    if (window == nullptr || window->is_closing()) return nullptr;
    ui::View& root = window->root();
    // typeid on a reference gives the root's dynamic type, so the match is exact: a class derived
    // from the wanted type is not reused either.
    if (std::type_index(typeid(root)) != view_type) return nullptr;
    const auto* tool = dynamic_cast<const ToolView*>(&root);
    return tool != nullptr && tool->tool_idle() ? window : nullptr;
}

}  // namespace

// Leaves 48 of the display's width and 72 of its height free, but never goes below smallest or
// above largest. With largest 1120 × 780 and smallest 640 × 480, a 1024 × 768 display gives 976 ×
// 696, while a 600 × 500 one gives 640 × 480, wider than the display.
core::Size<float> tool_window_size(core::Size<float> largest, core::Size<float> smallest,
                                   std::optional<core::Size<float>> display) {
    if (!display) return largest;
    return {std::min(largest.width, std::max(smallest.width, display->width - 48)),
            std::min(largest.height, std::max(smallest.height, display->height - 72))};
}

void install_close_guard(const std::shared_ptr<ToolView>& view, ui::Window& window) {
    // The callback holds the view weakly, so the guard alone does not keep a replaced view alive.
    window.on_should_close([weak = std::weak_ptr<ToolView>(view)](ui::Window& closing) {
        const auto shown = weak.lock();
        return !shown || shown->tool_close_requested(closing);
    });
}

core::Result<ui::WindowHandle> open_tool_window(ui::App& app, const ToolWindowSpec& spec, std::type_index view_type,
                                                ToolViewBuilder build) {
    ToolWindowRegistry& known = registry(app);
    if (ui::Window* reused = idle_window(app, known, spec.key, view_type)) {
        // The new view is built while the old one is still the root, then takes its place; the
        // guard must follow, because the earlier one asks the old view.
        std::shared_ptr<ToolView> view = build(*reused);
        reused->replace_root(view);
        install_close_guard(view, *reused);
        reused->set_title(spec.title);
        save_panel::bring_window_to_front(*reused);
        return reused->handle();
    }

    // X11 reports the display in physical pixels; the sizes are logical. The scale is known once
    // the window exists, so a scaled display has its window resized in the build step.
    const auto display = platform::primary_monitor_rect();
    std::optional<core::Size<float>> display_size;
    if (display) display_size = core::Size<float>{static_cast<float>(display->width), static_cast<float>(display->height)};
    const core::Size<float> size = tool_window_size(spec.largest, spec.smallest, display_size);
    const auto centred = [display](std::int32_t width, std::int32_t height) {
        platform::PhysicalRect bounds{0, 0, width, height};
        if (display) {
            // The display's own origin counts: on a 1920 wide display starting at x = 1920, an
            // 1120 wide window lands at 1920 + 960 - 560 = 2320.
            bounds.x = display->x + display->width / 2 - width / 2;
            bounds.y = display->y + display->height / 2 - height / 2;
        }
        return bounds;
    };
    ui::WindowOptions options;
    options.title = spec.title;
    options.bounds = centred(static_cast<std::int32_t>(std::lround(size.width)), static_cast<std::int32_t>(std::lround(size.height)));
    const bool trace = known.startup_trace;
    const auto opened_at = std::chrono::steady_clock::now();
    auto opened = app.open_window(options, [&](ui::Window& window) -> std::shared_ptr<ui::View> {
        // A 3840 × 2160 display at scale 2 is 1920 × 1080 logical, so a largest size of 1120 × 780
        // fits and becomes 2240 × 1560 physical pixels, placed 800 and 300 from the display's
        // corner.
        if (const float scale = window.scale_factor(); display && scale > 0 && scale != 1.0F) {
            const core::Size<float> scaled = tool_window_size(
                spec.largest, spec.smallest,
                core::Size<float>{static_cast<float>(display->width) / scale, static_cast<float>(display->height) / scale});
            window.set_physical_bounds(centred(static_cast<std::int32_t>(std::lround(scaled.width * scale)),
                                               static_cast<std::int32_t>(std::lround(scaled.height * scale))));
        }
        window.set_title(spec.title);
        save_panel::bring_window_to_front(window);
        std::shared_ptr<ToolView> view = build(window);
        install_close_guard(view, window);
        if (trace) {
            // The start time is copied into the frame callback, so it does not depend on this
            // function's locals.
            window.on_next_frame([opened_at](ui::Window&) {
                const std::chrono::duration<double, std::milli> drawn = std::chrono::steady_clock::now() - opened_at;
                capture::trace_startup_stage(true, "ui_initial_draw", drawn.count());
            });
        }
        return view;
    });
    if (!opened) return opened;
    // Reached only on success, so a failed open leaves the earlier entry in place. A busy window
    // under the same key stays open, but later requests look at the new one.
    registry(app).windows[spec.key] = *opened;
    return opened;
}

bool tool_window_open(ui::App& app) {
    // Asking must not create the registry, and without one no tool window has been recorded.
    if (!app.has_global<ToolWindowRegistry>()) return false;
    for (const auto& [key, handle] : app.global<ToolWindowRegistry>().windows) {
        if (app.window(handle)) return true;
    }
    return false;
}

}  // namespace brivanta::tools

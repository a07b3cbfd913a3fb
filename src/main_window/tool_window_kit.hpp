#pragma once

#include <memory>
#include <string>

#include "core/error.hpp"
#include "toolbar/theme.hpp"
#include "ui/app.hpp"
#include "ui/element.hpp"

// What the main window's tool windows (the QR generator, the barcode scanner) share: their text
// button; and the opening of a window of its own whose close button asks the view.
namespace brivanta::main_window {

// The 30 px text button: the chosen one (a size, a primary action) on the accent colour, the
// others outlined.
ui::Element tool_window_button(std::string label, bool selected, const theme::ThemePalette& palette);

// Opens a window on the view `build` makes. The close button asks the view's `request_close()`:
// a running job keeps the window until it returns, and the window then closes itself.
template <class View, class Build>
core::Result<ui::WindowHandle> open_tool_view_window(ui::App& app, const ui::WindowOptions& options, Build build) {
    return app.open_window(options, [build = std::move(build)](ui::Window& window) mutable {
        std::shared_ptr<View> view = build(window);
        window.on_should_close([weak = std::weak_ptr<View>(view)](ui::Window&) {
            const auto shown = weak.lock();
            return !shown || shown->request_close();
        });
        return view;
    });
}

}  // namespace brivanta::main_window

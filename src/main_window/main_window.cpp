#include "main_window/main_window.hpp"

#include "main_window/main_window_view.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::main_window {

core::Result<ui::WindowHandle> open_main_window(ui::App& app, const MainWindowServices& services, MainPage page) {
    ui::WindowOptions options;
    options.bounds = {120, 80, 1120, 760};
    options.title = std::string(settings::pick_ui_text("Lumetra 主窗口", "Lumetra"));
    BRIVANTA_TRY(const auto handle, app.open_window(options, [services, page](ui::Window&) {
                     return std::make_shared<MainWindowView>(services, page);
                 }));
    // The window is the program: closing it ends the process (pending deletions are dropped with
    // their files kept).
    app.window(handle)->on_should_close([](ui::Window& window) {
        window.app().quit();
        return true;
    });
    return handle;
}

}  // namespace brivanta::main_window

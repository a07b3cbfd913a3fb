#include "settings_window/open_settings_window.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/named_mutex.hpp"
#include "platform/window_system.hpp"
#include "settings_window/settings_window_registry.hpp"

namespace brivanta::settings_window {
namespace {

constexpr int kMutexWaitMs = 2000;
constexpr int kMutexRetryMs = 20;

core::Result<platform::NamedMutex> take_creation_mutex(const SettingsViewServices& services) {
    const auto name = settings_creation_mutex_name(services.places.data_dir);
    const auto inputs = platform::runtime_dir_inputs(services.environment);
    for (int waited = 0;; waited += kMutexRetryMs) {
        auto mutex = platform::NamedMutex::try_acquire(inputs, name);
        if (mutex || mutex.error().kind() != core::ErrorKind::busy) return mutex;
        if (waited >= kMutexWaitMs)
            return core::Error::busy({"设置窗口正在打开，请稍后重试。", "Settings are opening. Please try again shortly."});
        std::this_thread::sleep_for(std::chrono::milliseconds(kMutexRetryMs));
    }
}

std::optional<platform::PhysicalRect> primary_display() {
    const auto monitors = platform::window_system().monitors();
    if (!monitors || monitors->empty()) return std::nullopt;
    for (const auto& monitor : *monitors)
        if (monitor.primary) return monitor.rect;
    return monitors->front().rect;
}

}  // namespace

platform::PhysicalRect settings_window_bounds(std::optional<platform::PhysicalRect> primary) {
    if (!primary) return {0, 0, 1120, 740};
    const int width = std::min(std::max(primary->width - 48, 200), 1120);
    const int height = std::min(std::max(primary->height - 80, 220), 740);
    return {primary->x + (primary->width - width) / 2, primary->y + (primary->height - height) / 2, width, height};
}

core::Result<std::optional<ui::WindowHandle>> open_main_window_page(ui::App& app, const SettingsViewServices& services,
                                                                    SettingsPage page, SettingsTab tab) {
    BRIVANTA_TRY(const auto mutex, take_creation_mutex(services));
    for (const auto handle : app.windows()) {
        auto shown = app.update_root<SettingsView>(handle, [page](SettingsView& view, ui::Window& window) {
            if (page != SettingsPage::none) view.show_page(page, window);
            window.activate();
        });
        if (shown) return std::optional<ui::WindowHandle>(handle);
    }
    if (hand_page_to_settings_window(services.places.data_dir, page)) return std::optional<ui::WindowHandle>{};
    ui::WindowOptions options;
    options.bounds = settings_window_bounds(primary_display());
    options.title = "Lumetra";
    BRIVANTA_TRY(const auto handle, app.open_window(options, [&services, page, tab](ui::Window& window) {
        return std::make_shared<SettingsView>(window, services, page, tab);
    }));
    return std::optional<ui::WindowHandle>(handle);
}

}  // namespace brivanta::settings_window

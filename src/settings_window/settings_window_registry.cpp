#include "settings_window/settings_window_registry.hpp"

#include <unistd.h>

#include <fmt/format.h>

#include "pin/workspace/workspace_queries.hpp"
#include "platform/window_attributes.hpp"
#include "platform/window_system.hpp"

namespace brivanta::settings_window {
namespace {

// The value of the mark: never 0 (a property never set reads as 0) and unique per window.
std::uint64_t mark_value(platform::NativeWindow window) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(::getpid())) << 32) | window;
}

}  // namespace

std::string settings_scope(const std::filesystem::path& data_dir) {
    return fmt::format("{:016x}", pin::pin_workspace_scope_hash(data_dir));
}

std::string settings_window_property(const std::filesystem::path& data_dir) {
    return "Brivanta.Settings.v1." + settings_scope(data_dir);
}

std::string settings_creation_mutex_name(const std::filesystem::path& data_dir) {
    return "Local\\Brivanta.Settings.Create.v1." + settings_scope(data_dir);
}

core::Result<void> mark_settings_window(platform::NativeWindow window, const std::filesystem::path& data_dir) {
    return platform::window_system().set_window_property(window, settings_window_property(data_dir), mark_value(window));
}

void unmark_settings_window(platform::NativeWindow window, const std::filesystem::path& data_dir) {
    auto& windows = platform::window_system();
    const auto name = settings_window_property(data_dir);
    const auto value = windows.get_window_property(window, name);
    if (value && *value == mark_value(window)) (void)windows.remove_window_property(window, name);
}

std::optional<platform::NativeWindow> find_settings_window(const std::filesystem::path& data_dir) {
    auto& windows = platform::window_system();
    const auto listed = windows.top_level_windows();
    if (!listed) return std::nullopt;
    const auto name = settings_window_property(data_dir);
    const auto own = static_cast<std::int32_t>(::getpid());
    for (const auto& window : *listed) {
        if (window.pid == own) continue;
        const auto value = windows.get_window_property(window.id, name);
        if (value && *value != 0) return window.id;
    }
    return std::nullopt;
}

bool hand_page_to_settings_window(const std::filesystem::path& data_dir, SettingsPage page) {
    const auto found = find_settings_window(data_dir);
    if (!found) return false;
    auto& windows = platform::window_system();
    if (page != SettingsPage::none)
        (void)windows.set_window_property(*found, kPageRequestProperty, static_cast<std::uint64_t>(page) + 1);
    (void)platform::set_window_topmost(*found, false);
    (void)platform::activate_window(*found, true);
    const auto still = windows.get_window_property(*found, settings_window_property(data_dir));
    return still && *still != 0;
}

std::optional<SettingsPage> take_page_request(platform::NativeWindow window) {
    auto& windows = platform::window_system();
    const auto value = windows.get_window_property(window, kPageRequestProperty);
    if (!value || *value == 0) return std::nullopt;
    (void)windows.remove_window_property(window, kPageRequestProperty);
    if (*value >= 1 && *value <= 4) return static_cast<SettingsPage>(*value - 1);
    if (*value == 5) return SettingsPage::library;
    return std::nullopt;
}

}  // namespace brivanta::settings_window

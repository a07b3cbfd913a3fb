/*
 * Works out whether the interface should look light or dark and tells subscribers when the answer
 * changes. One shared state holds the override, the cached desktop reading and the value last
 * reported. Setting an override or polling replaces one input, then a common step compares the
 * resulting appearance with the last reported one. Nothing here locks, so the calls must stay on
 * one thread.
 */
#include "ui/appearance.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

namespace brivanta::ui {

namespace {

struct AppearanceState {
    std::optional<Appearance> override_value;
    std::optional<Appearance> desktop;
    Appearance last_reported = Appearance::light;
    std::uint64_t next_id = 1;
    std::map<std::uint64_t, std::function<void(Appearance)>> observers;
};

AppearanceState& state() {
    static AppearanceState s;
    return s;
}

Appearance read_desktop() {
    auto settings = platform::read_desktop_settings();
    return settings ? appearance_from_settings(*settings) : Appearance::light;
}

void notify_if_changed() {
    auto& s = state();
    const Appearance now = system_appearance();
    if (now == s.last_reported) return;
    s.last_reported = now;
    // The loop walks a copy, so an observer may add or drop subscriptions while it runs; one
    // dropped midway is still called this round.
    auto observers = s.observers;
    for (auto& [id, observer] : observers)
        observer(now);
}

} // namespace

Appearance appearance_from_settings(const platform::DesktopSettings& settings) {
    // Zero or a non-integer value decides nothing, and the theme name is tried next.
    if (const auto it = settings.find("Gtk/ApplicationPreferDarkTheme"); it != settings.end())
        if (const auto* v = std::get_if<std::int32_t>(&it->second); v && *v != 0)
            return Appearance::dark;
    if (const auto it = settings.find("Net/ThemeName"); it != settings.end())
        if (const auto* name = std::get_if<std::string>(&it->second)) {
            std::string lower = *name;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (lower.find("dark") != std::string::npos) return Appearance::dark;
        }
    return Appearance::light;
}

Appearance system_appearance() {
    auto& s = state();
    if (s.override_value) return *s.override_value;
    if (!s.desktop) {
        s.desktop = read_desktop();
        // The first reading becomes the baseline, so it is not itself announced as a change.
        s.last_reported = *s.desktop;
    }
    return *s.desktop;
}

void set_appearance_override(std::optional<Appearance> appearance) {
    system_appearance(); // settle the reported value before the change
    state().override_value = appearance;
    notify_if_changed();
}

Subscription observe_appearance(std::function<void(Appearance)> observer) {
    system_appearance();
    auto& s = state();
    const auto id = s.next_id++;
    s.observers[id] = std::move(observer);
    return Subscription([id] { state().observers.erase(id); });
}

void poll_system_appearance() {
    // Under an override the new reading is only stored; it shows once the override is lifted.
    state().desktop = read_desktop();
    notify_if_changed();
}

} // namespace brivanta::ui

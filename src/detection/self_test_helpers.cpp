#include "detection/self_test_helpers.hpp"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

namespace brivanta::detection {

namespace {

core::Error bad_key(const char* key) {
    return core::Error::bad_input({std::string("fixture 控件字段无效：") + key, std::string("Invalid fixture control field: ") + key});
}

template <class T>
core::Result<void> read_key(const nlohmann::json& control, const char* key, T& out) {
    const auto it = control.find(key);
    if (it == control.end()) return core::ok();
    try {
        out = it->get<T>();
    } catch (const nlohmann::json::exception&) {
        return bad_key(key);
    }
    return core::ok();
}

// Each key in turn; the first failure stops.
template <class... T>
core::Result<void> read_keys(const nlohmann::json& control, std::pair<const char*, T*>... keys) {
    core::Result<void> result = core::ok();
    (void)((result = read_key(control, keys.first, *keys.second), static_cast<bool>(result)) && ...);
    return result;
}

}  // namespace

core::Result<FixtureControl> read_fixture_control(const nlohmann::json& control) {
    if (!control.is_object() || !control.contains("id")) return bad_key("id");
    FixtureControl out;
    BRIVANTA_TRY_VOID(read_keys(control, std::pair{"id", &out.id}, std::pair{"hwnd", &out.hwnd},
                                std::pair{"class_name", &out.class_name}, std::pair{"pid", &out.pid},
                                std::pair{"tid", &out.tid}, std::pair{"left", &out.left}, std::pair{"top", &out.top},
                                std::pair{"width", &out.width}, std::pair{"height", &out.height},
                                std::pair{"synthetic_text_only", &out.synthetic_text_only},
                                std::pair{"expected_text", &out.expected_text},
                                std::pair{"password_should_not_be_returned", &out.password_should_not_be_returned}));
    return out;
}

bool fixture_password_contract_holds(const std::vector<FixtureControl>& controls) {
    return std::all_of(controls.begin(), controls.end(), [](const FixtureControl& control) {
        return control.password_should_not_be_returned == (control.id == "password-edit");
    });
}

void hairpin_return_leg(std::uint32_t start, std::uint32_t end, std::int32_t x0, std::int32_t y0,
                        std::vector<core::Point<std::int32_t>>& points) {
    if (start >= end) return;
    points.reserve(points.size() + (end - start));
    const auto add = [](std::int32_t a, std::uint32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + b);
    };
    for (std::uint32_t i = end; i-- > start;) points.push_back({add(x0, i), add(y0, 2)});
}

void sort_monitor_entries(std::vector<MonitorEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const MonitorEntry& a, const MonitorEntry& b) {
        if (a.primary != b.primary) return a.primary;
        if (a.monitor.x != b.monitor.x) return a.monitor.x < b.monitor.x;
        return a.monitor.y < b.monitor.y;
    });
}

}  // namespace brivanta::detection

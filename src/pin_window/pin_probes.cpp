#include "pin_window/pin_probes.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "pin_window/pin_view.hpp"
#include "platform/layered_window.hpp"
#include "platform/screen_grab.hpp"
#include "platform/window_at_point.hpp"
#include "platform/window_system.hpp"

namespace brivanta::pin_window {
namespace {

using core::Error;
using platform::NativeWindow;
using platform::PhysicalRect;

constexpr std::string_view kPinMark = "Brivanta.Pin.v1";

bool own_marked_pin(NativeWindow pin, const platform::AnchorWindowFacts& facts) {
    return facts.pid == static_cast<std::int32_t>(::getpid()) &&
           platform::window_system().get_window_property(pin, kPinMark).value_or(0) == pin;
}

// The pin's own frame is the window seen at the point.
core::Result<bool> shows_at(NativeWindow pin, std::int32_t x, std::int32_t y) {
    BRIVANTA_TRY(const auto top, platform::top_level_at_point(x, y));
    BRIVANTA_TRY(const auto frame, platform::top_level_of(pin));
    return top && frame && *top == *frame;
}

nlohmann::ordered_json rect_json(const PhysicalRect& r) {
    return {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}

} // namespace

core::Result<PinPixel> read_pin_window_pixel(NativeWindow pin, std::int32_t x, std::int32_t y) {
    const Error not_own = Error::internal("贴图像素原窗口身份不符");
    BRIVANTA_TRY(const auto before, platform::read_anchor_window(pin));
    if (!before || !own_marked_pin(pin, *before)) return not_own;
    if (x <= 0 || y <= 0 || x >= before->rect.width || y >= before->rect.height) {
        return Error::bad_input(core::BilingualText::untranslated("像素不在贴图客户区内部"));
    }
    const std::int32_t sx = before->rect.x + x, sy = before->rect.y + y;
    BRIVANTA_TRY(const bool shown, shows_at(pin, sx, sy));
    if (!before->viewable || !shown) return Error::internal("自有贴图内容像素被遮挡，停止读取");
    auto snapshot = platform::snapshot_screen_rect({sx, sy, 1, 1});
    if (!snapshot) return Error::internal("自有贴图 GetPixel/ReleaseDC 失败");
    const std::uint8_t* pixel = (*snapshot)->row(0);
    const PinPixel read{pixel[0], pixel[1], pixel[2]};
    // The pin must still be the same, in the same place and uncovered after the read.
    const Error changed = Error::internal("自有贴图像素读取期间身份/几何/覆盖改变");
    auto after = platform::read_anchor_window(pin);
    if (!after || !*after || !own_marked_pin(pin, **after) || !(*after)->viewable || (*after)->rect != before->rect) {
        return changed;
    }
    auto still_shown = shows_at(pin, sx, sy);
    if (!still_shown || !*still_shown) return changed;
    return read;
}

core::Result<PinPixel> read_own_pin_pixel(const PinView& view, std::int32_t x, std::int32_t y) {
    const ui::Window* window = view.window();
    if (!window) return Error::internal("贴图像素原窗口身份不符");
    return read_pin_window_pixel(window->native_window(), x, y);
}

core::Result<void> check_pin_alignment_owner(const PinAlignmentRecord& record) {
    const Error changed = Error::internal("专项原Pin HWND/PID/TID/nonce已改变");
    if (std::this_thread::get_id() != record.thread) return changed;
    auto facts = platform::read_anchor_window(record.pin);
    if (!facts || !*facts || !own_marked_pin(record.pin, **facts)) return changed;
    if (platform::window_system().get_window_property(record.pin, kPinAlignmentOwnerProperty).value_or(0) != record.token) {
        return changed;
    }
    return core::ok();
}

core::Result<PhysicalRect> pin_on_screen_region(const PhysicalRect& window, const PhysicalRect& work) {
    const std::int64_t left = std::max<std::int64_t>(window.x, std::int64_t{work.x} + 12) + 4;
    const std::int64_t top = std::max<std::int64_t>(window.y, std::int64_t{work.y} + 168) + 4;
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{work.x} + work.width - 12, std::int64_t{window.x} + window.width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{work.y} + work.height - 120, std::int64_t{window.y} + window.height);
    const std::int64_t width = right - left, height = bottom - top;
    if (!(height > 99 && width > 79)) return Error::internal("长图自有屏内 ROI 不足");
    return PhysicalRect{static_cast<std::int32_t>(left - window.x), static_cast<std::int32_t>(top - window.y),
                        static_cast<std::int32_t>(std::min<std::int64_t>(width, 480)),
                        static_cast<std::int32_t>(std::min<std::int64_t>(height, 360))};
}

core::Result<PhysicalRect> pin_observation_placement(std::string_view where, float zoom, const PhysicalRect& window,
                                                     const PhysicalRect& work) {
    double offset = 0;
    if (where == "top") {
        offset = 0;
    } else if (where == "middle") {
        offset = 15500;
    } else if (where == "bottom") {
        offset = 31000;
    } else {
        return Error::internal("未知长图观察位置");
    }
    const auto shift = static_cast<std::int64_t>(std::llround(offset * static_cast<double>(zoom)));
    const std::int64_t y = std::int64_t{work.y} + 160 - shift;
    return PhysicalRect{work.x + 160, static_cast<std::int32_t>(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX)),
                        window.width, window.height};
}

std::string pin_shadow_probe_text(const PinShadow& shadow, const PinShadowDiagnostics& d) {
    nlohmann::ordered_json parts = nlohmann::ordered_json::array();
    for (const auto& edge : d.edges) {
        parts.push_back({{"part", std::string(shadow_edge_name(edge.edge))},
                         {"tid", shadow.owner_tid},
                         {"class", edge.class_name},
                         {"token", edge.token},
                         {"owner", d.owner},
                         {"native_rect", rect_json(edge.rect)},
                         {"affinity", edge.affinity}});
    }
    nlohmann::ordered_json probe = {{"owner", d.owner},
                                    {"owner_pid", d.owner_pid},
                                    {"owner_tid", shadow.owner_tid},
                                    {"owner_class", d.owner_class},
                                    {"content_rect", rect_json(d.content_rect)},
                                    {"dpi", d.dpi},
                                    {"extent", d.extent},
                                    {"active", d.active},
                                    {"locked", d.locked},
                                    {"effective_alpha", d.owner_alpha},
                                    {"owner_visible", d.owner_visible},
                                    {"topmost", d.topmost},
                                    {"visible_perimeter_bytes", d.stats.planned_bytes},
                                    {"byte_budget", d.byte_budget},
                                    {"parts", std::move(parts)}};
    return probe.dump();
}

core::Result<std::string> pin_shadow_probe_json(const PinView& view) {
    if (!view.shadow()) return Error::internal("原 Pin 没有阴影 RAII");
    BRIVANTA_TRY(const auto diagnostics, pin_shadow_diagnostics(*view.shadow()));
    return pin_shadow_probe_text(*view.shadow(), diagnostics);
}

} // namespace brivanta::pin_window

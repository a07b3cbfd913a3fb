/*
 * Checks when a startup probe accepts its capture window, and the text of the line it then
 * reports. The helpers arming, clean_view and facts describe one consistent situation that passes;
 * each row of the table disturbs it and expects the message of the first check that fails. The
 * order is session, scale, geometry, process and then foreground.
 */
#include "capture_window/startup_probe_acceptance.hpp"

#include <gtest/gtest.h>

namespace brivanta::capture_window {
namespace {

constexpr std::int32_t kPid = 4242;

// A desktop of two screens left of and above the primary: origin (-1280, -200), 3200 × 1280.
StartupProbeArming arming() {
    StartupProbeArming a;
    a.desktop = {-1280, -200, 3200, 1280};
    a.screens = 2;
    return a;
}

capture_view::CaptureView clean_view() {
    capture_view::CaptureView view;
    // The screens are in canvas coordinates, with the desktop's origin (-1280, -200) at (0, 0).
    // The second one at (1280, 200) is therefore the primary, and both together span 3200 × 1280.
    view.frozen.open({}, {{0, 0, 1280, 1024}, {1280, 200, 1920, 1080}}, 0, std::nullopt, {});
    return view;
}

// The window at 1.25: a logical viewport of 2560 × 1024 covers the 3200 × 1280 desktop at 120 DPI.
ProbeWindowFacts facts() {
    ProbeWindowFacts f;
    f.window_rect = {-1280, -200, 3200, 1280};
    f.window_pid = kPid;
    // These values must agree: 2560 × 1.25 = 3200, 1024 × 1.25 = 1280 and 96 × 1.25 = 120.
    // Changing one alone trips the scale check.
    f.viewport = {2560, 1024};
    f.scale_factor = 1.25f;
    f.dpi = 120;
    f.active = true;
    return f;
}

TEST(StartupProbeAcceptance, EachCheckGivesItsOwnMessageInOrder) {
    const std::string unclean = "启动专项未处于干净的桌面框选会话";
    const std::string scale = "截图窗口的视口与 DPI 缓存和原生全屏尺寸不一致";
    const std::string geometry = "首帧窗口未精确覆盖虚拟桌面物理坐标";
    struct Case {
        const char* name;
        void (*change)(capture_view::CaptureView&, ProbeWindowFacts&);
        std::string message;  // empty: accepted
    };
    // The viewport rows sit on either side of the tolerance in physical pixels: 2559.5 × 1.25 =
    // 3199.375 is less than one pixel short and passes, 1022.4 × 1.25 = 1278 is two short and
    // fails. The window rectangle has no such tolerance, as the row with a height of 1279 shows.
    const Case cases[] = {
        {"clean", [](capture_view::CaptureView&, ProbeWindowFacts&) {}, ""},
        {"press in progress", [](auto& v, auto&) { v.pointer_press.begin({}); }, unclean},
        {"popup open", [](auto& v, auto&) { v.popup.show(toolbar::PopupKind::Help); }, unclean},
        {"a screen less", [](auto& v, auto&) { v.frozen.open({}, {v.frozen.screens().front()}, 0, std::nullopt, {}); }, unclean},
        // The session is checked first: a bad geometry behind an unclean session is not reported.
        {"unclean and misplaced", [](auto& v, auto& f) { v.jobs.start_save(); f.window_rect.x = 0; }, unclean},
        {"viewport a pixel short", [](auto&, auto& f) { f.viewport.width = 2559.5f; }, ""},
        {"viewport two pixels short", [](auto&, auto& f) { f.viewport.height = 1022.4f; }, scale},
        {"DPI of another scale", [](auto&, auto& f) { f.dpi = 96; }, scale},
        {"client a pixel smaller", [](auto&, auto& f) { f.window_rect.height = 1279; }, geometry},
        {"origin on the primary", [](auto&, auto& f) { f.window_rect.x = 0; f.window_rect.y = 0; }, geometry},
        {"another process", [](auto&, auto& f) { f.window_pid = kPid + 1; }, "启动专项窗口不属于当前工作进程"},
        {"lost the foreground", [](auto&, auto& f) { f.active = false; }, "截图已呈现，但尚未获得原生前台/键盘焦点"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = clean_view();
        auto f = facts();
        c.change(view, f);
        const auto checked = check_probe_window(&view, arming(), f, kPid);
        if (c.message.empty()) {
            EXPECT_TRUE(checked) << checked.error().message().zh;
        } else {
            ASSERT_FALSE(checked);
            // Only the beginning is compared, so a message may go on with details after the fixed
            // text.
            EXPECT_TRUE(checked.error().message().zh.starts_with(c.message)) << checked.error().message().zh;
        }
    }
    // A missing view is refused, even with facts that would otherwise pass.
    EXPECT_FALSE(check_probe_window(nullptr, arming(), facts(), kPid));
}

TEST(StartupProbeAcceptance, ReadyLineHasTheFixedFieldsAndNulls) {
    auto a = arming();
    a.capture_ms = 12.5;
    // The flush time is derived, not passed in: 43.5 - 41.0 = 2.500. Times are printed with three
    // decimals and memory with two, so 30.126 becomes 30.13, and an absent value is written as
    // null to keep the set of fields fixed.
    ProbeReadyTimes times{40.25, 41.0, 43.5, std::nullopt, 30.126, std::nullopt};
    EXPECT_EQ(startup_ready_line(77, a, 1.25f, times),
              R"({"phase":"startup_ready","pid":77,"screens":2,"width":3200,"height":1280,"scale":1.250,)"
              R"("capture_ms":12.500,"first_callback_ms":40.250,"before_dwm_flush_ms":41.000,"ready_ms":43.500,)"
              R"("request_to_ready_ms":null,"dwm_flush_ms":2.500,"working_set_mib":30.13,"private_mib":null,)"
              R"("present_method":"second_frame_dwm_flush","ok":true})");
}

}  // namespace
}  // namespace brivanta::capture_window

// The shadow's edge windows on a real X server: identity marks, the upload observer, moves without
// redrawing, the locked glow, hiding at opacity 0 and when disabled, a clean release, and edges
// that stay off the screen while no compositor can blend them. The uploads and window properties
// are what is checked.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "grab/remote_display.hpp"
#include "pin_window/pin_shadow.hpp"
#include "platform/layered_window.hpp"
#include "platform/process.hpp"
#include "platform/surface_window.hpp"
#include "platform/window_attributes.hpp"
#include "platform/window_system.hpp"

namespace brivanta::pin_window {
namespace {

struct Recorded {
    ShadowEdge edge;
    PhysicalRect rect;
    std::uint8_t owner_alpha;
    std::uint8_t peak_alpha;
    std::uint32_t peak_colour;  // the straight colour of the strongest pixel, 0xRRGGBB
};

std::unique_ptr<platform::SurfaceWindow> own_pin_window(const PhysicalRect& rect) {
    auto window = platform::SurfaceWindow::create(rect, "shadow owner");
    EXPECT_TRUE(window);
    if (!window) return nullptr;
    EXPECT_TRUE(platform::window_system().set_window_property((*window)->id(), "Brivanta.Pin.v1", (*window)->id()));
    EXPECT_TRUE((*window)->map_raised());
    EXPECT_TRUE((*window)->round_trip());
    return std::move(*window);
}

bool compositing() { return platform::compositing_manager_running().value_or(false); }

// A compositing manager for the length of a test.
class Compositor {
public:
    Compositor() {
        if (!std::filesystem::exists("/usr/bin/xcompmgr")) return;
        auto spawned = platform::Process::spawn({"/usr/bin/xcompmgr", {}, {}});
        if (!spawned) return;
        process_ = std::move(*spawned);
        for (int i = 0; i < 500 && !compositing(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Compositor() {
        if (!process_) return;
        (void)process_->kill(SIGTERM);
        (void)process_->wait(5000);
        for (int i = 0; i < 500 && compositing(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

private:
    std::optional<platform::Process> process_;
};

bool any_edge_mapped(const PinShadow& shadow) {
    for (const auto& edge : shadow.edges) {
        if (platform::read_layered_window(edge.window)->mapped) return true;
    }
    return false;
}

TEST(PinShadowWindows, EdgesFollowThePinAndReleaseCleanly) {
    const Compositor compositor;
    if (!compositing()) GTEST_SKIP() << "no compositing manager could be started";
    const PhysicalRect at{200, 150, 300, 200};
    auto pin = own_pin_window(at);
    ASSERT_TRUE(pin);
    std::vector<Recorded> uploads;
    auto observer = std::make_shared<PinShadowUploadObserver>([&](const PinShadowUpload& upload) -> core::Result<void> {
        Recorded r{upload.edge, upload.edge_rect, upload.owner_alpha, 0, 0};
        for (std::size_t i = 0; i + 3 < upload.pixels.size(); i += 4) {
            const std::uint8_t a = upload.pixels[i + 3];
            if (a <= r.peak_alpha) continue;
            r.peak_alpha = a;
            auto straight = [&](std::uint8_t c) { return static_cast<std::uint32_t>((c * 255 + a / 2) / a); };
            r.peak_colour = straight(upload.pixels[i + 2]) << 16 | straight(upload.pixels[i + 1]) << 8 | straight(upload.pixels[i]);
        }
        uploads.push_back(r);
        return core::ok();
    });
    auto guard = install_pin_shadow_upload_observer(observer);
    ASSERT_TRUE(guard);
    EXPECT_FALSE(install_pin_shadow_upload_observer(std::make_shared<PinShadowUploadObserver>()));

    auto created = create_pin_shadow({pin->id(), true, 0x667482, 96, 0});
    ASSERT_TRUE(created) << created.error().message().zh;
    PinShadow& shadow = **created;
    ASSERT_EQ(uploads.size(), 4u);
    EXPECT_EQ(uploads[0].rect, (PhysicalRect{190, 140, 320, 10}));
    EXPECT_EQ(uploads[3].rect, (PhysicalRect{500, 150, 10, 200}));
    EXPECT_GT(uploads[0].peak_alpha, 80);
    EXPECT_LE(uploads[0].peak_alpha, 92);
    EXPECT_EQ(platform::window_system().get_window_property(pin->id(), kPinShadowOwnerProperty).value_or(0), shadow.token);
    for (const auto& edge : shadow.edges) {
        auto facts = platform::read_layered_window(edge.window);
        ASSERT_TRUE(facts);
        EXPECT_TRUE(facts->exists && facts->own && facts->mapped);
        EXPECT_EQ(facts->depth, 32);
        EXPECT_EQ(facts->class_name, kPinShadowClass);
        EXPECT_EQ(facts->owner, pin->id());
        EXPECT_EQ(facts->rect, *edge.planned);
        EXPECT_EQ(platform::window_system().get_window_property(edge.window, kPinShadowInstanceProperty).value_or(0),
                  shadow.token);
        EXPECT_TRUE(platform::window_is_click_through(edge.window).value_or(false));
        EXPECT_EQ(grab::window_capture_affinity(edge.window), grab::kAffinityExcludeFromCapture);
    }
    // A second shadow for the same pin is refused.
    auto second = create_pin_shadow({pin->id(), true, 0x667482, 96, 0});
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message().zh, "贴图阴影必须绑定当前线程原始自有贴图");

    // A move only moves the edges.
    ASSERT_TRUE(pin->place({260, 190, 300, 200}));
    ASSERT_TRUE(pin->round_trip());
    sync_pin_shadow(pin->id());
    EXPECT_EQ(uploads.size(), 4u);
    EXPECT_EQ(platform::read_layered_window(shadow.edges[0].window)->rect, (PhysicalRect{250, 180, 320, 10}));

    // Locked: every edge is drawn again in amber.
    ASSERT_TRUE(set_pin_shadow_state(shadow, {true, false, true, 0x667482, 96}));
    ASSERT_EQ(uploads.size(), 8u);
    const std::uint32_t amber = uploads[4].peak_colour;
    EXPECT_NEAR(static_cast<int>(amber >> 16), 0xDC, 3);
    EXPECT_NEAR(static_cast<int>((amber >> 8) & 0xFF), 0x87, 3);
    EXPECT_NEAR(static_cast<int>(amber & 0xFF), 0x28, 3);

    // At opacity 0 the edges are hidden; back at 128 the peak is about half.
    ASSERT_TRUE(platform::set_window_opacity(pin->id(), 0));
    sync_pin_shadow(pin->id());
    for (const auto& edge : shadow.edges) EXPECT_FALSE(platform::read_layered_window(edge.window)->mapped);
    ASSERT_TRUE(platform::set_window_opacity(pin->id(), 128));
    sync_pin_shadow(pin->id());
    EXPECT_EQ(uploads.back().owner_alpha, 128);
    EXPECT_LE(uploads.back().peak_alpha, 46);
    for (const auto& edge : shadow.edges) EXPECT_TRUE(platform::read_layered_window(edge.window)->mapped);

    // Disabled: the four windows stay and hide.
    ASSERT_TRUE(set_pin_shadow_state(shadow, {false, false, false, 0x667482, 96}));
    for (const auto& edge : shadow.edges) {
        auto facts = platform::read_layered_window(edge.window);
        EXPECT_TRUE(facts->exists);
        EXPECT_FALSE(facts->mapped);
    }

    const std::vector<platform::NativeWindow> windows = {shadow.edges[0].window, shadow.edges[1].window,
                                                         shadow.edges[2].window, shadow.edges[3].window};
    destroy_pin_shadow(shadow);
    const PinShadowStats stats = pin_shadow_stats_snapshot(shadow);
    EXPECT_TRUE(stats.clean_release);
    EXPECT_EQ(stats.edges_created, 4u);
    EXPECT_EQ(stats.edges_destroyed, 4u);
    EXPECT_EQ(stats.live_bitmaps, 0u);
    EXPECT_TRUE(stats.errors.empty());
    for (auto window : windows) {
        EXPECT_FALSE(platform::read_layered_window(window)->exists);
        // Nothing is kept for a window that is gone: the server may give its id to another.
        EXPECT_EQ(grab::window_capture_affinity(window), grab::kAffinityNone);
    }
    EXPECT_EQ(platform::window_system().get_window_property(pin->id(), kPinShadowOwnerProperty).value_or(1), 0u);
}

// Without a compositor the edges' alpha would not be blended: they would show as a dark frame. The
// glow is still drawn, kept off the screen, and shown once a compositor runs.
TEST(PinShadowWindows, EdgesStayOffTheScreenUntilACompositorCanBlendThem) {
    ASSERT_FALSE(compositing());
    auto pin = own_pin_window({300, 200, 160, 120});
    ASSERT_TRUE(pin);
    auto created = create_pin_shadow({pin->id(), true, 0x667482, 96, 0});
    ASSERT_TRUE(created) << created.error().message().zh;
    PinShadow& shadow = **created;
    EXPECT_EQ(pin_shadow_stats_snapshot(shadow).uploads, 4u);
    EXPECT_FALSE(any_edge_mapped(shadow));
    {
        const Compositor compositor;
        if (!compositing()) GTEST_SKIP() << "no compositing manager could be started";
        sync_pin_shadow(pin->id());
        for (const auto& edge : shadow.edges) EXPECT_TRUE(platform::read_layered_window(edge.window)->mapped);
    }
    sync_pin_shadow(pin->id());
    EXPECT_FALSE(any_edge_mapped(shadow)) << "hidden again once the compositor left";
    destroy_pin_shadow(shadow);
    EXPECT_TRUE(pin_shadow_stats_snapshot(shadow).errors.empty());
}

TEST(PinShadowWindows, ARemovedMarkStopsTheShadowAndHidesItsEdges) {
    auto pin = own_pin_window({100, 100, 120, 80});
    ASSERT_TRUE(pin);
    auto created = create_pin_shadow({pin->id(), true, 0x8997A6, 144, 0});
    ASSERT_TRUE(created) << created.error().message().zh;
    PinShadow& shadow = **created;
    EXPECT_EQ(shadow.edges[0].planned->height, 15);  // 144 DPI reaches 15 pixels
    ASSERT_TRUE(platform::window_system().remove_window_property(pin->id(), "Brivanta.Pin.v1"));
    auto updated = refresh_pin_shadow(shadow);
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error().message().zh, "贴图阴影原主窗口身份已失效");
    for (const auto& edge : shadow.edges) EXPECT_FALSE(platform::read_layered_window(edge.window)->mapped);
    EXPECT_EQ(pin_shadow_stats_snapshot(shadow).errors.size(), 1u);
    destroy_pin_shadow(shadow);
    // The edges still proved themselves ours, so they were destroyed; the owner mark stays,
    // since the pin no longer proves to be the one the shadow was made for.
    EXPECT_TRUE(pin_shadow_stats_snapshot(shadow).clean_release);
}

}  // namespace
}  // namespace brivanta::pin_window

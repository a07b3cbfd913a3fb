/*
 * Tests the freeze of a desktop into device bitmaps on a real display, from capture through the
 * native cache to the deferred read-back into CPU pixels. Some tests capture the painted
 * two-monitor desktop; others compose small fixture bitmaps, one of which the server refuses to
 * copy. Contents are compared pixel by pixel, and the trace is checked by capturing stdout around
 * one step at a time. Because bitmaps write records when they are freed, the lifetime of the moved
 * freeze objects decides what a captured trace contains.
 */
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "desktop_fixture.hpp"
#include "trace_records.hpp"
#include "core/time.hpp"
#include "selftest/ddb_self_check.hpp"
#include "grab/device_bitmaps.hpp"
#include "grab/screen_layout.hpp"
#include "grab/startup_trace.hpp"

namespace brivanta::grab {
namespace {

using testing::keys_of;
using testing::PaintedTwoMonitorDesktop;
using testing::phases_of;
using testing::records_of;

// A device bitmap the display no longer knows (its pixmap was freed), whose pixels the CPU still
// holds: copying it on the server is refused, reading it back gives the fixture pattern.
class RefusedCopyBitmap final : public platform::DeviceBitmap {
public:
    // The real bitmap lives only until the constructor returns. Its id is kept, so id() names a
    // pixmap that the server has already freed, which is what makes a server-side copy fail.
    explicit RefusedCopyBitmap(core::DesktopRect rect) : rect_(rect) {
        auto freed = platform::DeviceBitmap::create(rect.width, rect.height);
        EXPECT_TRUE(freed);
        if (freed) id_ = (*freed)->id();
    }
    std::uint32_t width() const override { return rect_.width; }
    std::uint32_t height() const override { return rect_.height; }
    std::uint64_t id() const override { return id_; }
    Result<void> copy_from_screen(platform::PhysicalRect, std::int32_t, std::int32_t) override { return refused(); }
    Result<void> copy_from(const DeviceBitmap&, platform::PhysicalRect, std::int32_t, std::int32_t) override {
        return refused();
    }
    Result<void> copy_to(platform::NativeWindow, platform::PhysicalRect, std::int32_t, std::int32_t) const override {
        return refused();
    }
    Result<void> fill(std::span<const platform::PhysicalRect>, std::uint32_t) override { return refused(); }
    Result<void> upload(std::span<const std::uint8_t>, std::uint32_t, std::uint32_t, std::int32_t, std::int32_t) override {
        return refused();
    }
    // The rectangle is local to the bitmap, so the screen's origin is added to get desktop
    // coordinates: for the screen at (8, 10), local (0, 0) reads fixture_pixel(8, 10).
    Result<std::vector<std::uint8_t>> read_back(platform::PhysicalRect rect) const override {
        std::vector<std::uint8_t> pixels;
        for (std::int32_t y = rect.y; y < rect.y + rect.height; ++y) {
            for (std::int32_t x = rect.x; x < rect.x + rect.width; ++x) {
                const std::uint32_t value = fixture_pixel(rect_.x + x, rect_.y + y);
                // The lowest byte goes first; the check in compose_with_a_refused_device_copy puts
                // the bytes together in the same order.
                for (int shift : {0, 8, 16, 24}) pixels.push_back(static_cast<std::uint8_t>(value >> shift));
            }
        }
        return pixels;
    }

private:
    // This text is not the error expected in the trace: the fallback record must name
    // CopyArea(bitmap), so the failure has to come from the display refusing the id and not from
    // one of these overrides.
    static core::Error refused() { return core::Error::internal("not used by the cache"); }
    core::DesktopRect rect_;
    std::uint64_t id_ = 0;
};

// The switches of a process started with BRIVANTA_STARTUP_TRACE=1.
const CaptureSwitches kTraced = capture_switches({.startup_trace = "1"});

// The frozen screens stay empty unless composition, read-back and the comparison of the pixels all
// succeeded, so a test that asserts them also asserts the contents. The start stamp is kept
// because the trace uses it as the capture id.
struct RefusedCacheRun {
    std::int64_t start_qpc = 0;
    std::string compose_trace, readback_trace;
    std::optional<FrozenScreens> frozen;
};

// Composes the cache of two devices whose second one the display refuses to copy, then reads the
// freeze back; the trace of the composition is kept apart from the read-back's.
RefusedCacheRun compose_with_a_refused_device_copy(const CaptureSwitches& switches) {
    // The screens touch at x = 8 but differ in vertical extent, and the first starts at a negative
    // x. Their union runs from (-40, 0) to (48, 34), which is 88 × 34 and includes corners that
    // neither screen covers.
    const std::vector<core::DesktopRect> screens = {{-40, 0, 48, 32}, {8, 10, 40, 24}};
    const core::DesktopRect bounds = *monitor_union_bounds(screens);
    std::vector<DeviceDdb> devices;
    auto first = create_fixture_device_ddb(screens[0]);
    EXPECT_TRUE(first);
    if (!first) return {};
    devices.push_back(std::move(*first));
    // Only the second device refuses, so the first one is a valid source and the fallback still
    // has to deal with both.
    devices.emplace_back(screens[1], std::make_unique<RefusedCopyBitmap>(screens[1]));
    RefusedCacheRun run;
    run.start_qpc = core::qpc_now();
    ::testing::internal::CaptureStdout();
    auto freeze = compose_device_native_cache(std::move(devices), bounds, 0, 0, run.start_qpc, false, switches);
    // gtest allows one stdout capture at a time, so this one is closed before any return and
    // before the read-back starts its own.
    run.compose_trace = ::testing::internal::GetCapturedStdout();
    // The streamed message is evaluated only when the expectation fails, so error() is not called
    // on a success.
    EXPECT_TRUE(freeze) << freeze.error().message().zh;
    if (!freeze) return run;
    // The cache came from the devices' CPU pixels, which the freeze keeps as its read-back.
    EXPECT_EQ(freeze->native_cache->kind(), "dib");
    EXPECT_TRUE(freeze->early_readback.has_value());
    ::testing::internal::CaptureStdout();
    auto frozen = read_back_deferred_freeze(std::move(*freeze));
    run.readback_trace = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(frozen) << frozen.error().message().zh;
    if (!frozen) return run;
    for (const auto& screen : frozen->screens) {
        const auto& b = screen.bounds();
        const auto& pixels = screen.image().pixels;
        for (std::uint32_t i = 0; i < b.width * b.height; ++i) {
            // The quotient and remainder are cast to signed before the origin is added, because
            // the origin can be negative. On the first screen i = 50 gives x = -40 + 2 = -38 and y
            // = 0 + 1 = 1.
            const auto x = b.x + static_cast<std::int32_t>(i % b.width);
            const auto y = b.y + static_cast<std::int32_t>(i / b.width);
            const std::uint32_t got = std::uint32_t{pixels[i * 4]} | std::uint32_t{pixels[i * 4 + 1]} << 8 |
                                      std::uint32_t{pixels[i * 4 + 2]} << 16 | std::uint32_t{pixels[i * 4 + 3]} << 24;
            if (got != fixture_pixel(x, y)) {
                // One mismatch is enough: returning here leaves the frozen screens empty, and the
                // calling test then fails its own assertion.
                ADD_FAILURE() << "pixel " << x << "," << y;
                return run;
            }
        }
    }
    run.frozen = std::move(*frozen);
    return run;
}

TEST(DeviceBitmapsDisplay, FixturePassesOnTheDevicePathAndWithTheCpuFallback) {
    for (bool fallback : {false, true}) {
        SCOPED_TRACE(fallback);
        ::testing::internal::CaptureStdout();
        // The flag selects the path: without it the devices are copied into a device bitmap, with
        // it the cache is built from CPU pixels.
        const auto result = selftest::run_multi_screen_ddb_fixture(fallback, CaptureSwitches{});
        const std::string line = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(result) << result.error().message().zh;
        EXPECT_NE(line.find("{\"phase\":\"startup_device_ddb_fixture_complete\""), std::string::npos) << line;
        // On the device path the first surface's whole-canvas repaint proof runs on the same cache.
        EXPECT_EQ(line.find("{\"phase\":\"startup_whole_canvas_paint_fixture_complete\"") != std::string::npos, !fallback) << line;
        // The reported kind shows which path really ran, so a silent fallback in the first round
        // would fail here, as would a missing one in the second.
        EXPECT_NE(line.find(fallback ? "\"native_bitmap_kind\":\"dib\"" : "\"native_bitmap_kind\":\"ddb\""),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find(fallback ? "\"native_bitmap_blits\":2" : "\"native_bitmap_blits\":1"), std::string::npos);
    }
}

TEST(DeviceBitmapsDisplay, TheFixtureComposesAndReadsBackUntracedEvenWithTheTraceOn) {
    for (bool fallback : {false, true}) {
        SCOPED_TRACE(fallback);
        ::testing::internal::CaptureStdout();
        // The trace switch is on here, unlike in the test above, so an empty result for the phases
        // below shows that the fixture ignores the switch and not merely that it was off.
        const auto result = selftest::run_multi_screen_ddb_fixture(fallback, kTraced);
        const std::string trace = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(result) << result.error().message().zh;
        // Its one line of its own is the completion line; the composition and the read-back of
        // the fixture are not traced.
        for (const char* phase : {"startup_gdi_device_workers", "startup_gdi_device_ddb_screen", "startup_ddb_readback",
                                  "startup_device_ddb_drop", "startup_device_ddb_cache_fallback"}) {
            EXPECT_TRUE(records_of(trace, phase).empty()) << phase << ": " << trace;
        }
        EXPECT_EQ(records_of(trace, "startup_device_ddb_fixture_complete").size(), 1u) << trace;
    }
}

// With and without bitmaps reserved ahead (the reserved ones hold black, which must not show).
TEST(DeviceBitmapsDisplay, DeferredReadBackAndNativeCacheShowTheDesktop) {
    PaintedTwoMonitorDesktop desktop;
    // x = 1500 lies in the right monitor, which starts at 960, so the cursor's screen must be
    // index 1.
    desktop.warp_pointer(1500, 10);
    // The round without reserved bitmaps runs first, so that it cannot pick up bitmaps left over
    // from the other round.
    for (bool reserved : {false, true}) {
        SCOPED_TRACE(reserved);
        if (reserved) {
            ASSERT_TRUE(reserve_device_freeze_bitmaps());
        }
        auto freeze = freeze_desktop_through_ddbs(CaptureSwitches{});
        ASSERT_TRUE(freeze) << freeze.error().message().zh;
        ASSERT_EQ(freeze->devices.size(), 2u);
        const auto cache = freeze->native_cache;
        EXPECT_EQ(cache->kind(), "ddb");
        EXPECT_TRUE(cache->whole_canvas_allowed());
        // The cache is checked on its own before the freeze is moved into the read-back. Wrong
        // pixels here point to the composition, wrong pixels below to the reading of the screens.
        const auto native = cache->bitmap().read_back({0, 0, 1920, 1080});
        ASSERT_TRUE(native);
        EXPECT_TRUE(PaintedTwoMonitorDesktop::matches_pattern(*native, 0, 0, 1920, 1080));
        const auto frozen = read_back_deferred_freeze(std::move(*freeze));
        ASSERT_TRUE(frozen) << frozen.error().message().zh;
        EXPECT_EQ(frozen->cursor_screen, 1u);
        for (const auto& screen : frozen->screens) {
            // The bounds are desktop coordinates, so the right monitor is compared with the
            // pattern from x = 960 on. Both origins are non-negative here, which the unsigned
            // casts need.
            const auto& b = screen.bounds();
            EXPECT_TRUE(PaintedTwoMonitorDesktop::matches_pattern(screen.image().pixels, static_cast<std::uint32_t>(b.x),
                                                                  static_cast<std::uint32_t>(b.y), b.width, b.height));
        }
    }
}

// Bitmap ids grow with each new bitmap, so an id below one made later names a bitmap made earlier.
TEST(DeviceBitmapsDisplay, AReservedBitmapServesOneCreateOfItsSizeAndADropFreesTheRest) {
    // Both reservations are made before the reference bitmap, so their ids are lower than its id.
    ASSERT_TRUE(platform::DeviceBitmap::reserve(64, 48));
    ASSERT_TRUE(platform::DeviceBitmap::reserve(40, 30));
    auto later = platform::DeviceBitmap::create(32, 32);
    ASSERT_TRUE(later);
    auto taken = platform::DeviceBitmap::create(64, 48);
    ASSERT_TRUE(taken);
    EXPECT_LT((*taken)->id(), (*later)->id());
    EXPECT_EQ((*taken)->width(), 64u);
    EXPECT_EQ((*taken)->height(), 48u);
    // The same size is asked for again, but its one reservation is used up, so this bitmap must be
    // new and have a higher id.
    auto second = platform::DeviceBitmap::create(64, 48);
    ASSERT_TRUE(second);
    EXPECT_GT((*second)->id(), (*later)->id());

    // The 40 × 30 reservation was never taken. Had it survived the drop, the next create would
    // return it with an id below the reference.
    platform::DeviceBitmap::drop_reserved();
    auto after_drop = platform::DeviceBitmap::create(40, 30);
    ASSERT_TRUE(after_drop);
    EXPECT_GT((*after_drop)->id(), (*later)->id());

    // A reserved bitmap draws like any other.
    const platform::PhysicalRect corner{0, 0, 2, 1};
    // The colour is 0xRRGGBB and the read-back is blue, green, red, alpha, so 0x123456 becomes 56
    // 34 12, followed by an alpha of ff that the fill did not name.
    ASSERT_TRUE((*taken)->fill(std::span(&corner, 1), 0x123456));
    const auto pixels = (*taken)->read_back(corner);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(*pixels, (std::vector<std::uint8_t>{0x56, 0x34, 0x12, 0xff, 0x56, 0x34, 0x12, 0xff}));
}

TEST(DeviceBitmapsDisplay, TracedDeviceBitmapsWriteTheirDropRecordWhenFreed) {
    PaintedTwoMonitorDesktop desktop;
    // The list leaves out the pid key, which is removed from the record's keys further down and
    // whose value is checked separately.
    const std::vector<std::string> drop_keys = {"phase", "capture_id", "bitmap_id", "native_cache_bitmap_id",
                                                "readback_completed", "bitmap_not_selected_in_owned_dc", "delete_ok",
                                                "flush_ok"};
    for (bool read_back : {true, false}) {
        SCOPED_TRACE(read_back);
        auto freeze = freeze_desktop_through_ddbs(kTraced);
        ASSERT_TRUE(freeze) << freeze.error().message().zh;
        // The ids are noted now because the freeze is moved away below, and the bitmaps are gone
        // by the time the records are compared.
        const std::string capture_id = std::to_string(freeze->capture_id);
        const std::string cache_id = std::to_string(freeze->native_cache->bitmap().id());
        std::vector<std::string> bitmap_ids;
        for (const auto& device : freeze->devices) bitmap_ids.push_back(std::to_string(device.bitmap->id()));
        ::testing::internal::CaptureStdout();
        if (read_back) {
            // The result is a temporary that dies at the end of this statement, so what it still
            // holds is freed while stdout is captured.
            ASSERT_TRUE(read_back_deferred_freeze(std::move(*freeze)));
        } else {
            // Moving the freeze into a local of this block destroys it at the closing brace,
            // before the capture ends, so its drop records are included.
            const DeferredDdbFreeze abandoned = std::move(*freeze);
        }
        const std::string trace = ::testing::internal::GetCapturedStdout();
        // The device bitmaps are freed after the read-back record, in device order; the native
        // cache goes last with the freeze.
        auto phases = phases_of(trace);
        // Guards the step of three elements back from the end. Only the tail is compared, since a
        // read-back writes its own record ahead of the drops.
        ASSERT_GE(phases.size(), 3u) << trace;
        EXPECT_EQ(std::vector<std::string>(phases.end() - 3, phases.end()),
                  (std::vector<std::string>{"startup_device_ddb_drop", "startup_device_ddb_drop", "startup_bitmap_drop"}));
        if (read_back) {
            EXPECT_EQ(phases.end()[-4], "startup_ddb_readback");
        } else {
            // An abandoned freeze writes nothing but its drops: two devices and one cache.
            EXPECT_EQ(phases.size(), 3u) << trace;
        }
        const auto drops = records_of(trace, "startup_device_ddb_drop");
        ASSERT_EQ(drops.size(), 2u);
        for (std::size_t i = 0; i < drops.size(); ++i) {
            auto keys = keys_of(drops[i]);
            keys.erase(keys.begin() + 1);  // the process id
            EXPECT_EQ(keys, drop_keys);
            EXPECT_EQ(drops[i]["pid"], static_cast<std::int64_t>(::getpid()));
            EXPECT_EQ(drops[i]["capture_id"], capture_id);
            // The records are matched by position, so this also checks that the bitmaps are freed
            // in device order. Ids are written as decimal strings, not as numbers.
            EXPECT_EQ(drops[i]["bitmap_id"], bitmap_ids[i]);
            EXPECT_EQ(drops[i]["native_cache_bitmap_id"], cache_id);
            // The flag tells the two rounds apart: it is true only when the pixels were read
            // before the bitmap was freed.
            EXPECT_EQ(drops[i]["readback_completed"], read_back);
            for (const char* key : {"bitmap_not_selected_in_owned_dc", "delete_ok", "flush_ok"}) {
                EXPECT_EQ(drops[i][key], true) << key;
            }
        }
    }
}

TEST(DeviceBitmapsDisplay, ARefusedDeviceCopyBuildsTheCacheFromTheSameBitmapsAndIsTraced) {
    const auto run = compose_with_a_refused_device_copy(kTraced);
    // An empty value means that the helper has already reported a failure; the traces would then
    // be of no use.
    ASSERT_TRUE(run.frozen);
    ASSERT_EQ(phases_of(run.compose_trace), std::vector<std::string>{"startup_device_ddb_cache_fallback"})
        << run.compose_trace;
    const auto record = records_of(run.compose_trace, "startup_device_ddb_cache_fallback")[0];
    EXPECT_EQ(keys_of(record), (std::vector<std::string>{"phase", "pid", "capture_id", "error", "before_native_surface",
                                                         "recapture_desktop", "fallback"}));
    // The composition takes the start stamp as the capture's identity and writes it as a string.
    EXPECT_EQ(record["capture_id"], std::to_string(run.start_qpc));
    EXPECT_NE(record["error"].get<std::string>().find("CopyArea(bitmap)"), std::string::npos) << record["error"];
    EXPECT_EQ(record["before_native_surface"], true);
    // The fallback reads the bitmaps already captured and does not look at the screen again, so
    // the frozen moment stays the same.
    EXPECT_EQ(record["recapture_desktop"], false);
    EXPECT_EQ(record["fallback"], "read-back-same-device-ddbs-to-native-dib");
    // The read-back reuses the pixels read for the cache and says so.
    const auto readbacks = records_of(run.readback_trace, "startup_ddb_readback");
    ASSERT_EQ(readbacks.size(), 1u) << run.readback_trace;
    EXPECT_EQ(readbacks[0]["capture_strategy"], "device-ddb-same-source-cpu-fallback");
    EXPECT_EQ(readbacks[0]["readback_before_native_surface"], true);
    // The key must be present with a JSON null.
    EXPECT_EQ(readbacks[0]["native_cache_clear_rectangles"], nullptr);
    // The sum covers the two screens only: 1536 + 960 = 2496 pixels, or 9984 bytes. The 88 × 34
    // union would be larger.
    EXPECT_EQ(readbacks[0]["source_bytes"], (48 * 32 + 40 * 24) * 4);
}

TEST(DeviceBitmapsDisplay, ARefusedDeviceCopyFallsBackSilentlyWithoutTheTrace) {
    // The fallback itself still runs and the helper still compares the pixels; only its records
    // must be missing.
    const auto run = compose_with_a_refused_device_copy(CaptureSwitches{});
    ASSERT_TRUE(run.frozen);
    EXPECT_EQ(run.compose_trace, "");
    EXPECT_TRUE(records_of(run.readback_trace, "startup_ddb_readback").empty()) << run.readback_trace;
}

// Freezes of two screens with the cursor on the second, through each shape of the deferred path.
Result<DeferredDdbFreeze> freeze_with_the_cursor_on_screen_one(const char* shape) {
    // The cursor at (20, 20) is inside the second screen, which spans x 8 to 47 and y 10 to 33,
    // and outside the first, which ends at x = 7.
    const std::vector<core::DesktopRect> screens = {{-40, 0, 48, 32}, {8, 10, 40, 24}};
    constexpr std::int32_t kCursorX = 20, kCursorY = 20;
    // The shape picks the path by exact text. Any other text goes through the device bitmaps, and
    // "devices read early" differs from "devices" only in the flag passed to the composition.
    if (std::string_view(shape) == "single bitmap") {
        std::vector<FrozenDesktop> fixture;
        for (const auto& rect : screens) {
            // The pixels are plain zeros, because the test that uses this looks only at the order
            // of the screens and at the cursor's screen.
            fixture.push_back(*FrozenDesktop::create(rect, std::vector<std::uint8_t>(std::size_t{rect.width} * rect.height * 4)));
        }
        return freeze_fixture_through_ddb(*build_frozen_screens(std::move(fixture), kCursorX, kCursorY, 0), kTraced);
    }
    std::vector<DeviceDdb> devices;
    for (const auto& rect : screens) {
        BRIVANTA_TRY(auto device, create_fixture_device_ddb(rect));
        devices.push_back(std::move(device));
    }
    return compose_device_native_cache(std::move(devices), *monitor_union_bounds(screens), kCursorX, kCursorY,
                                       core::qpc_now(), std::string_view(shape) == "devices read early", kTraced);
}

TEST(DeviceBitmapsDisplay, AReadBackWhoseCursorScreenDisagreesWithTheFreezeIsRefused) {
    struct Case { const char* shape; const char* error; };
    const Case cases[] = {
        {"single bitmap", "DDB 读回后屏幕边界/顺序不符"},
        {"devices", "设备 DDB 读回后屏幕边界/顺序不符"},
        {"devices read early", "设备 DDB 读回后屏幕边界/顺序不符"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        auto freeze = freeze_with_the_cursor_on_screen_one(c.shape);
        ASSERT_TRUE(freeze) << freeze.error().message().zh;
        ASSERT_EQ(freeze->cursor_screen, 1u);
        // The freeze is made to contradict itself: the cursor's position still lies on screen 1
        // while the stored index says 0. The read-back must notice this and not simply pass the
        // index on.
        freeze->cursor_screen = 0;
        ::testing::internal::CaptureStdout();
        const auto frozen = read_back_deferred_freeze(std::move(*freeze));
        const std::string trace = ::testing::internal::GetCapturedStdout();
        ASSERT_FALSE(frozen);
        // The message for device bitmaps has an extra prefix, so the comparison also shows which
        // path refused the freeze.
        EXPECT_EQ(frozen.error().message().zh, c.error);
        // Refused before the read-back is recorded; the single bitmap is dropped as not read back.
        EXPECT_TRUE(records_of(trace, "startup_ddb_readback").empty()) << trace;
        // The loop accepts an empty list, which lets one check serve all shapes; it applies
        // wherever a single-bitmap drop record was written.
        for (const auto& drop : records_of(trace, "startup_ddb_drop")) EXPECT_EQ(drop["readback_completed"], false);
    }
}

// The single-bitmap freeze of the painted desktop, read back (or abandoned) while the trace is
// captured; the read-back's screens must be the pattern.
std::string freeze_through_single_ddb(const CaptureSwitches& switches, bool read_back, std::string& capture_id,
                                      std::string& bitmap_id, std::string& cache_id) {
    // The three ids are handed out through the reference parameters and are read before the freeze
    // is moved. If the freeze fails, the function returns before the capture starts, with the
    // failure already recorded.
    auto freeze = freeze_desktop_through_single_ddb(switches);
    EXPECT_TRUE(freeze) << freeze.error().message().zh;
    if (!freeze) return {};
    // In this shape the freeze has no device bitmaps; its source is the one captured bitmap, whose
    // id is read below.
    EXPECT_TRUE(freeze->devices.empty());
    EXPECT_EQ(freeze->native_cache->kind(), "ddb");
    capture_id = std::to_string(freeze->capture_id);
    bitmap_id = std::to_string(freeze->captured->bitmap->id());
    cache_id = std::to_string(freeze->native_cache->bitmap().id());
    ::testing::internal::CaptureStdout();
    if (read_back) {
        // The result is local to this block and is destroyed before the capture is collected, so
        // the drops that follow a read-back are part of the returned trace.
        const auto frozen = read_back_deferred_freeze(std::move(*freeze));
        EXPECT_TRUE(frozen) << frozen.error().message().zh;
        if (frozen) {
            EXPECT_EQ(frozen->screens.size(), 2u);
            for (const auto& screen : frozen->screens) {
                const auto& b = screen.bounds();
                EXPECT_TRUE(PaintedTwoMonitorDesktop::matches_pattern(screen.image().pixels, static_cast<std::uint32_t>(b.x),
                                                                      static_cast<std::uint32_t>(b.y), b.width, b.height));
            }
        }
    } else {
        // Destroying this local stands for a freeze that is given up without being read.
        const DeferredDdbFreeze abandoned = std::move(*freeze);
    }
    return ::testing::internal::GetCapturedStdout();
}

TEST(DeviceBitmapsDisplay, TheSingleBitmapFreezeTracesItsReadBackThenItsDrop) {
    PaintedTwoMonitorDesktop desktop;
    for (bool read_back : {true, false}) {
        SCOPED_TRACE(read_back);
        std::string capture_id, bitmap_id, cache_id;
        const std::string trace = freeze_through_single_ddb(kTraced, read_back, capture_id, bitmap_id, cache_id);
        // The capture bitmap is freed right after the read-back (or with the abandoned freeze),
        // before the native cache it was copied into.
        const auto expected = read_back ? std::vector<std::string>{"startup_ddb_readback", "startup_ddb_drop", "startup_bitmap_drop"}
                                        : std::vector<std::string>{"startup_ddb_drop", "startup_bitmap_drop"};
        // The whole sequence is compared here, so an extra record fails the test as well as a
        // missing or misplaced one.
        EXPECT_EQ(phases_of(trace), expected) << trace;
        const auto drops = records_of(trace, "startup_ddb_drop");
        ASSERT_EQ(drops.size(), 1u);
        const auto& drop = drops[0];
        EXPECT_EQ(keys_of(drop), (std::vector<std::string>{"phase", "pid", "capture_id", "bitmap_id",
                                                           "native_cache_bitmap_id", "source_bytes", "readback_completed",
                                                           "bitmap_not_selected_in_owned_dc", "delete_ok", "flush_ok"}));
        EXPECT_EQ(drop["capture_id"], capture_id);
        EXPECT_EQ(drop["bitmap_id"], bitmap_id);
        EXPECT_EQ(drop["native_cache_bitmap_id"], cache_id);
        EXPECT_EQ(drop["source_bytes"], 1920 * 1080 * 4);
        EXPECT_EQ(drop["readback_completed"], read_back);
        // An abandoned freeze has no read-back record, so the index below is valid only in the
        // other round.
        if (!read_back) continue;
        const auto r = records_of(trace, "startup_ddb_readback")[0];
        // Keys are compared as a sequence, so adding, removing or moving a field in the record
        // means changing this list too.
        EXPECT_EQ(keys_of(r),
                  (std::vector<std::string>{
                      "phase", "pid", "capture_id", "original_capture_bitmap_id", "native_cache_bitmap_id", "source_bitmap_id",
                      "bounds", "source_bytes", "planes_count", "fixture", "screen_capture_calls", "native_cache_independent",
                      "capture_dc_deleted", "screen_dc_released", "original_deselected", "readback_start_qpc",
                      "readback_finish_qpc", "cpu_finish_qpc", "capture_ms", "capture_timings_ms", "capture_timing_scope",
                      "capture_timing_desktop_bitblt_executed", "capture_timing_fixture_upload_executed", "readback_ms",
                      "copy_ms", "rows_read", "top_down", "alpha_normalized", "requested_capture_strategy",
                      "capture_strategy", "bitmap_bytes_are_bgra_equivalent_not_gpu_allocation"}));
        EXPECT_EQ(keys_of(r["capture_timings_ms"]),
                  (std::vector<std::string>{"desktop_dc_ms", "original_create_ms", "original_clear_ms", "desktop_bitblt_ms",
                                            "fixture_upload_ms", "source_flush_ms", "native_cache_create_ms",
                                            "native_cache_copy_ms", "native_cache_flush_ms",
                                            "native_cache_detach_validate_ms", "original_detach_ms",
                                            "desktop_dc_release_ms"}));
        EXPECT_EQ(r["capture_id"], capture_id);
        EXPECT_EQ(r["original_capture_bitmap_id"], bitmap_id);
        // Equal to the original capture id and different from the cache's: the pixels are read
        // from the captured bitmap, not from its copy in the native cache.
        EXPECT_EQ(r["source_bitmap_id"], bitmap_id);
        EXPECT_EQ(r["native_cache_bitmap_id"], cache_id);
        EXPECT_EQ(r["bounds"], nlohmann::ordered_json::array({0, 0, 1920, 1080}));
        // Two planes, one for each monitor, come from a single screen capture call, because one
        // bitmap covers the whole desktop.
        EXPECT_EQ(r["planes_count"], 2);
        EXPECT_EQ(r["screen_capture_calls"], 1);
        EXPECT_EQ(r["native_cache_independent"], true);
        EXPECT_EQ(r["rows_read"], 1080);
        EXPECT_EQ(r["capture_timing_desktop_bitblt_executed"], true);
        EXPECT_EQ(r["capture_strategy"], "one-virtual-ddb-deferred-readback");
    }
}

TEST(DeviceBitmapsDisplay, TheSingleBitmapFreezeWritesNothingWithoutTheTrace) {
    PaintedTwoMonitorDesktop desktop;
    std::string capture_id, bitmap_id, cache_id;
    // The expected empty text covers both the read-back and the drops. A failed freeze would also
    // return an empty string, but the helper has then already recorded a failure. The ids are
    // required by the signature and not looked at here.
    EXPECT_EQ(freeze_through_single_ddb(CaptureSwitches{}, true, capture_id, bitmap_id, cache_id), "");
}

}  // namespace
}  // namespace brivanta::grab

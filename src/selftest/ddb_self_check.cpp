#include "selftest/ddb_self_check.hpp"

#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "capture/first_surface_repaint_fixture.hpp"
#include "core/named_thread.hpp"
#include "core/time.hpp"
#include "grab/device_bitmaps.hpp"
#include "grab/startup_trace.hpp"
#include "grab/capture_error.hpp"

namespace brivanta::selftest {

namespace {

// Runs `make` for items 1..n-1 on threads named `name` while the calling thread does item 0.
template <class Make>
Result<std::vector<grab::DeviceDdb>> make_on_threads(const std::vector<core::DesktopRect>& rects, const char* name, Make make) {
    std::vector<std::optional<Result<grab::DeviceDdb>>> results(rects.size());
    std::vector<core::NamedThread> workers;
    for (std::size_t i = 1; i < rects.size(); ++i) {
        try {
            workers.emplace_back(name, [&results, &rects, &make, i](core::CancelToken) -> Result<void> {
                results[i].emplace(make(rects[i]));
                return core::ok();
            });
        } catch (const std::system_error&) {
            // The threads already started are joined as `workers` goes, before `results`.
            return grab::plain_capture_error("多屏 DDB fixture 线程启动失败");
        }
    }
    if (!rects.empty()) results[0].emplace(make(rects[0]));
    for (auto& worker : workers) worker.join();
    std::vector<grab::DeviceDdb> devices;
    for (auto& result : results) {
        if (!result) return grab::plain_capture_error("多屏 DDB fixture 线程意外终止");
        if (!*result) return result->error();
        devices.push_back(std::move(**result));
    }
    return devices;
}

// The expected union pixel: the fixture where a screen covers it, opaque black elsewhere.
std::uint32_t expected_union_pixel(const std::vector<core::DesktopRect>& screens, std::int32_t x, std::int32_t y) {
    for (const auto& s : screens) {
        if (s.x <= x && x < std::int64_t{s.x} + s.width && s.y <= y && y < std::int64_t{s.y} + s.height) {
            return grab::fixture_pixel(x, y);
        }
    }
    return 0xff000000u;
}

// The first pixel (column, row), top row first and left to right, whose bytes under `mask` differ
// from `expected(column, row)`; none when every pixel matches.
template <class Expected>
std::optional<std::pair<std::uint32_t, std::uint32_t>> first_mismatch(std::span<const std::uint8_t> pixels,
                                                                      std::uint32_t width, std::uint32_t height,
                                                                      std::uint32_t mask, Expected expected) {
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            const std::uint8_t* p = &pixels[(std::size_t{row} * width + column) * 4];
            const std::uint32_t got =
                std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
            if ((got & mask) != (expected(column, row) & mask)) return std::pair{column, row};
        }
    }
    return std::nullopt;
}

constexpr std::uint32_t kBgrMask = 0x00ffffff;
constexpr std::uint32_t kBgraMask = 0xffffffff;

}  // namespace

Result<void> run_multi_screen_ddb_fixture(bool force_same_source_cpu_fallback,
                                          const grab::CaptureSwitches& switches) {
    const bool cpu = force_same_source_cpu_fallback;
    const auto start = core::qpc_now();
    const std::vector<core::DesktopRect> screens = {{-37, 19, 120, 320}, {83, 79, 360, 260}};
    BRIVANTA_TRY(const auto plan, grab::plan_ddb_screens(screens));
    const core::DesktopRect bounds = plan.bounds;
    if (!grab::compact_layout_fits(bounds, plan.total_bytes).fits) return grab::plain_capture_error("多屏 fixture 不符合真实紧凑预算");

    // Screen 1 is made on its own thread and its bitmap handed over, as the device path does.
    BRIVANTA_TRY(auto devices, make_on_threads(screens, "brivanta-device-ddb-fixture", grab::create_fixture_device_ddb));
    const std::set<std::uint64_t> device_ids = {devices[0].bitmap->id(), devices[1].bitmap->id()};
    grab::CaptureSwitches untraced = switches;
    untraced.startup_trace = false;
    BRIVANTA_TRY(auto freeze,
                 grab::compose_device_native_cache(std::move(devices), bounds, 100, 100, start, cpu, untraced));
    freeze.fixture = true;
    freeze.requested_strategy = "device-fixture";
    // Held here: the read-back below consumes the freeze.
    const auto cache = freeze.native_cache;
    std::vector<image::PixelRect> local_regions;
    for (const auto& r : plan.local_rects) {
        local_regions.push_back({static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y), r.width, r.height});
    }
    if (device_ids.contains(cache->bitmap().id()) || cache->regions() != local_regions ||
        cache->kind() != (cpu ? "dib" : "ddb") || cache->whole_canvas_allowed() == cpu) {
        return grab::plain_capture_error("多屏 DDB fixture 独立缓存身份/区域或回退种类不符");
    }

    // A white sentinel destination: every refused paint must leave it untouched.
    BRIVANTA_TRY(auto destination, platform::DeviceBitmap::create(bounds.width, bounds.height));
    const platform::PhysicalRect whole{0, 0, static_cast<std::int32_t>(bounds.width), static_cast<std::int32_t>(bounds.height)};
    BRIVANTA_TRY_VOID(destination->fill(std::span(&whole, 1), 0xffffff));
    const auto target = static_cast<platform::NativeWindow>(destination->id());
    {
        const std::vector<std::uint8_t> grey(std::size_t{bounds.width} * bounds.height * 4, 124);
        BRIVANTA_TRY(auto cpu_bitmap, grab::StartupBitmap::from_pixels(bounds, local_regions, grey, switches));
        const core::DesktopRect wider{bounds.x, bounds.y, bounds.width + 1, bounds.height};
        const core::DesktopRect taller{bounds.x, bounds.y, bounds.width, bounds.height + 1};
        const core::DesktopRect shifted{bounds.x + 1, bounds.y, bounds.width, bounds.height};
        const grab::BitmapBlit whole_region{0, 0, bounds.width, bounds.height, 0, 0, bounds.width, bounds.height};
        const bool all_refused = !cpu_bitmap->paint_whole_canvas(target, bounds) &&
                                 !cache->paint_whole_canvas(target, shifted) && !cache->paint_whole_canvas(target, wider) &&
                                 !cache->paint_whole_canvas(target, taller) &&
                                 !cache->paint_regions(target, std::span(&whole_region, 1)) &&
                                 cpu_bitmap->blit_count() == 0 && cache->blit_count() == 0;
        if (!all_refused) return grab::plain_capture_error("整画布能力/错误视口拒绝或原区域校验不符");
    }
    BRIVANTA_TRY(const auto sentinel, destination->read_back(whole));
    for (std::size_t i = 0; i < sentinel.size(); i += 4) {
        if (sentinel[i] != 255 || sentinel[i + 1] != 255 || sentinel[i + 2] != 255) return grab::plain_capture_error("拒绝整画布复制时改动了目标哨兵");
    }

    BRIVANTA_TRY_VOID(destination->fill(std::span(&whole, 1), cpu ? 0x000000 : 0xffffff));
    if (cpu) {
        if (cache->paint_whole_canvas(target, bounds)) return grab::plain_capture_error("没有来源能力的 CPU 缓存错误允许整画布复制");
        std::vector<grab::BitmapBlit> blits;
        for (const auto& r : cache->regions()) blits.push_back({r.x, r.y, r.width, r.height, r.x, r.y, r.width, r.height});
        BRIVANTA_TRY_VOID(cache->paint_regions(target, blits));
    } else {
        BRIVANTA_TRY_VOID(cache->paint_whole_canvas(target, bounds));
    }
    const std::uint64_t expected_blits = cpu ? 2 : 1;
    if (cache->blit_count() != expected_blits || cache->last_blit_count() != expected_blits || cache->paint_count() != 1) {
        return grab::plain_capture_error("多屏缓存实际 BitBlt 数或 batch 回执不符");
    }
    BRIVANTA_TRY(const auto drawn, destination->read_back(whole));
    const auto expected = [&](std::uint32_t column, std::uint32_t row) {
        return expected_union_pixel(screens, bounds.x + static_cast<std::int32_t>(column),
                                    bounds.y + static_cast<std::int32_t>(row));
    };
    if (const auto at = first_mismatch(drawn, bounds.width, bounds.height, kBgrMask, expected)) {
        return grab::plain_capture_error(fmt::format("多屏缓存/空隙 BGR 不符 ({},{})", bounds.x + static_cast<std::int32_t>(at->first),
                                               bounds.y + static_cast<std::int32_t>(at->second)));
    }
    // The record names the cache's own paint; the first surface's repaint proof below adds its own.
    const auto blits = cache->blit_count(), batches = cache->paint_count(), last_batch = cache->last_blit_count();
    if (!cpu) {
        std::vector<std::uint8_t> source(std::size_t{bounds.width} * bounds.height * 4);
        for (std::uint32_t row = 0; row < bounds.height; ++row) {
            for (std::uint32_t column = 0; column < bounds.width; ++column) {
                const std::uint32_t value = expected(column, row);
                std::uint8_t* p = &source[(std::size_t{row} * bounds.width + column) * 4];
                p[0] = static_cast<std::uint8_t>(value);
                p[1] = static_cast<std::uint8_t>(value >> 8);
                p[2] = static_cast<std::uint8_t>(value >> 16);
                p[3] = static_cast<std::uint8_t>(value >> 24);
            }
        }
        BRIVANTA_TRY_VOID(capture::run_whole_canvas_repaint_fixture(*cache, bounds, local_regions, source));
    }

    BRIVANTA_TRY(auto frozen, grab::read_back_deferred_freeze(std::move(freeze)));
    if (frozen.cursor_screen != 1 || frozen.bounds != bounds || frozen.screens.size() != 2) {
        return grab::plain_capture_error("多屏 DDB fixture CPU 元数据不符");
    }
    BRIVANTA_TRY(const auto cpu_image, grab::crop_frozen_desktop(frozen, {0, 0, bounds.width, bounds.height}));
    if (const auto at = first_mismatch(cpu_image.pixels, bounds.width, bounds.height, kBgraMask, expected)) {
        return grab::plain_capture_error(fmt::format("多屏 CPU 读回/方向/alpha/空隙不符 ({},{})",
                                               bounds.x + static_cast<std::int32_t>(at->first),
                                               bounds.y + static_cast<std::int32_t>(at->second)));
    }

    nlohmann::ordered_json line;
    line["phase"] = "startup_device_ddb_fixture_complete";
    line["pid"] = static_cast<std::int64_t>(::getpid());
    line["force_same_source_cpu_fallback"] = cpu;
    line["native_bitmap_kind"] = cache->kind();
    line["whole_canvas_black_gaps_valid"] = cache->whole_canvas_allowed();
    line["native_bitmap_blits"] = blits;
    line["native_bitmap_batches"] = batches;
    line["native_bitmap_last_batch_planes"] = last_batch;
    line["logical_monitor_planes"] = 2;
    for (const char* key : {"source_same_capture", "cpu_all_pixels_verified", "native_all_bgr_and_gaps_verified",
                            "negative_origin", "portrait_and_landscape_shapes", "cpu_alpha_opaque",
                            "detached_bitmap_transferred_from_worker", "all_workers_joined"}) {
        line[key] = true;
    }
    line["screen_capture_calls"] = 0;
    for (const char* key : {"window_created", "qt_created", "global_input", "actual_ready_verified"}) line[key] = false;
    grab::emit_startup_trace_line(line);
    return core::ok();
}

std::uint32_t ddb_readback_pattern_pixel(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t blue = 30 + (7 * x + 3 * y) % 171;
    const std::uint32_t green = 40 + (3 * x + 11 * y) % 151;
    const std::uint32_t red = 50 + (13 * x + 5 * y) % 131;
    return 0xff000000u | red << 16 | green << 8 | blue;
}

namespace {

// The single-bitmap check: the pattern frozen through one device bitmap, its native cache painted
// onto a target and its read-back, both compared with the pattern.
Result<void> run_single_ddb_check(const grab::CaptureSwitches& switches) {
    constexpr core::DesktopRect kBounds{-37, 19, 480, 320};
    std::vector<std::uint8_t> pattern(std::size_t{kBounds.width} * kBounds.height * 4);
    for (std::uint32_t row = 0; row < kBounds.height; ++row) {
        for (std::uint32_t column = 0; column < kBounds.width; ++column) {
            const std::uint32_t value = ddb_readback_pattern_pixel(column, row);
            std::uint8_t* p = &pattern[(std::size_t{row} * kBounds.width + column) * 4];
            for (int byte = 0; byte < 4; ++byte) p[byte] = static_cast<std::uint8_t>(value >> (8 * byte));
        }
    }
    BRIVANTA_TRY(auto screen, grab::FrozenDesktop::create(kBounds, std::move(pattern)));
    std::vector<grab::FrozenDesktop> screens;
    screens.push_back(std::move(screen));
    BRIVANTA_TRY(auto frozen_input, grab::build_frozen_screens(std::move(screens), -32, 24, 0));
    BRIVANTA_TRY(auto freeze, grab::freeze_fixture_through_ddb(std::move(frozen_input), switches));
    if (!freeze.captured || !freeze.captured->bitmap) return grab::plain_capture_error("fixture 原 DDB 缺失");
    const std::int64_t capture_id = freeze.capture_id;
    const std::uint64_t source_id = freeze.captured->bitmap->id();
    // Held here: the read-back below consumes the freeze.
    const auto cache = freeze.native_cache;
    if (cache->bitmap().id() == source_id || cache->kind() != "ddb" ||
        cache->regions() != std::vector<image::PixelRect>{{0, 0, kBounds.width, kBounds.height}}) {
        return grab::plain_capture_error("自有 DDB 源、独立缓存或区域身份不符");
    }

    {
        // A headless target on the server, as the first surface's window would be.
        BRIVANTA_TRY(const auto target, platform::DeviceBitmap::create(kBounds.width, kBounds.height));
        const grab::BitmapBlit blit{0, 0, kBounds.width, kBounds.height, 0, 0, kBounds.width, kBounds.height};
        BRIVANTA_TRY_VOID(cache->paint_regions(static_cast<platform::NativeWindow>(target->id()), std::span(&blit, 1)));
        BRIVANTA_TRY(const auto painted, target->read_back({0, 0, static_cast<std::int32_t>(kBounds.width),
                                                            static_cast<std::int32_t>(kBounds.height)}));
        // The display keeps no alpha: only blue, green and red are the cache's.
        if (const auto at = first_mismatch(painted, kBounds.width, kBounds.height, kBgrMask, ddb_readback_pattern_pixel)) {
            return grab::plain_capture_error(fmt::format("自有 DDB 原生缓存像素不符 ({},{})", at->first, at->second));
        }
    }

    BRIVANTA_TRY(const auto frozen, grab::read_back_deferred_freeze(std::move(freeze)));
    if (frozen.bounds != kBounds || frozen.cursor_screen != 0 || frozen.screens.size() != 1) {
        return grab::plain_capture_error("自有 DDB CPU 元数据不符");
    }
    const auto& pixels = frozen.screens[0].image().pixels;
    if (pixels.size() != std::size_t{kBounds.width} * kBounds.height * 4) return grab::plain_capture_error("自有 DDB CPU 长度不符");
    if (const auto at = first_mismatch(pixels, kBounds.width, kBounds.height, kBgraMask, ddb_readback_pattern_pixel)) {
        return grab::plain_capture_error(fmt::format("自有 DDB CPU/BGRA/方向不符 ({},{})", at->first, at->second));
    }
    if (cache->blit_count() != 1) return grab::plain_capture_error("自有 DDB 实际原生缓存绘制次数不符");

    nlohmann::ordered_json line;
    line["phase"] = "startup_ddb_fixture_complete";
    line["pid"] = static_cast<std::int64_t>(::getpid());
    line["width"] = kBounds.width;
    line["height"] = kBounds.height;
    line["source_bytes"] = pixels.size();
    line["pixels"] = pixels.size() / 4;
    line["capture_id"] = std::to_string(capture_id);
    line["original_capture_bitmap_id"] = std::to_string(source_id);
    line["native_cache_bitmap_id"] = std::to_string(cache->bitmap().id());
    for (const char* key : {"cpu_all_pixels_verified", "native_cache_all_pixels_verified", "cpu_alpha_opaque",
                            "top_down_verified", "native_cache_independent", "actual_dib_destination_released",
                            "screen_dc_released", "source_same_capture"}) {
        line[key] = true;
    }
    line["native_cache_actual_blits"] = cache->blit_count();
    line["native_reserved_alpha_ignored"] = true;
    line["native_bgr_only_verified"] = true;
    line["native_cache_bitmap_kind"] = cache->kind();
    line["screen_capture_calls"] = 0;
    for (const char* key : {"window_created", "qt_window_created", "qt_application_created"}) line[key] = false;
    line["cpu_render_image_created"] = true;
    line["global_input"] = false;
    line["fixture_only"] = true;
    line["actual_ready_verified"] = false;
    grab::emit_startup_trace_line(line);
    return core::ok();
}

}  // namespace

Result<void> run_startup_ddb_self_check(const grab::CaptureSwitches& switches) {
    BRIVANTA_TRY_VOID(run_single_ddb_check(switches));
    for (bool force_cpu_fallback : {false, true}) {
        BRIVANTA_TRY_VOID(run_multi_screen_ddb_fixture(force_cpu_fallback, switches));
    }
    return core::ok();
}

}  // namespace brivanta::selftest

/*
 * Checks real repaints against their source pixels. One canvas is painted three times through
 * paint_first_surface_frame, with crop A, an overlapping crop B and no crop, and is read back
 * after each paint; it is not cleared in between, so leftovers of the previous overlay show up.
 * The cache's copy counters and the X client's resource count are compared around the work as
 * well. One trace line follows the one-pixel trial, another comes at the end once the checks have
 * passed.
 */
#include "capture/first_surface_repaint_fixture.hpp"

#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "capture/first_surface_paint.hpp"
#include "grab/startup_bitmap.hpp"
#include "grab/startup_trace.hpp"
#include "platform/surface_canvas.hpp"

namespace brivanta::capture {

namespace {

constexpr std::uint32_t kWidth = 480, kHeight = 320;
constexpr std::uint32_t kWhite = 0xFFFFFF;

core::Error fixture_error(std::string text) { return core::Error::internal(std::move(text)); }

// A pixel as 0xRRGGBB from its B, G and R bytes; the fourth byte is never read.
std::uint32_t rgb_at(std::span<const std::uint8_t> pixels, std::uint32_t x, std::uint32_t y) {
    // Rows are packed at 480 × 4 bytes and the index is not bounds-checked, so both buffers have
    // to hold the full canvas. Pixel (150, 140) starts at byte 269400.
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

std::uint32_t channel(std::uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

// Each of B, G and R of the destination below the source's.
bool darker(std::uint32_t d, std::uint32_t s) {
    // Strictly below, so a source pixel with a zero channel cannot pass; Darker probes need points
    // where each channel is above zero.
    return channel(d, 0) < channel(s, 0) && channel(d, 8) < channel(s, 8) && channel(d, 16) < channel(s, 16);
}

// 136 is 255 - kDimAlpha, and 127 rounds to nearest: 200 gives 27327 / 255 = 107. A change of
// kDimAlpha has to be made here too.
std::uint32_t masked(std::uint32_t s) { return (s * 136 + 127) / 255; }

// One pixel and what it should show; RememberedMask asks for the exact colour kept from an earlier
// step.
struct Probe {
    std::uint32_t x, y;
    enum class Want { Source, Darker, Black, Chrome, White, NeitherChromeNorWhite, RememberedMask } want;
};

// Holds views only, so the source and read-back buffers have to outlive it.
class Checker {
public:
    Checker(std::span<const std::uint8_t> source, std::span<const std::uint8_t> drawn) : source_(source), drawn_(drawn) {}

    bool holds(const Probe& p, std::uint32_t remembered) const {
        const std::uint32_t d = rgb_at(drawn_, p.x, p.y), s = rgb_at(source_, p.x, p.y);
        switch (p.want) {
        case Probe::Want::Source: return d == s;
        case Probe::Want::Darker: return darker(d, s);
        case Probe::Want::Black: return d == 0;
        case Probe::Want::Chrome: return d == kSelectionChromeRgb;
        case Probe::Want::White: return d == kWhite;
        case Probe::Want::NeitherChromeNorWhite: return d != kSelectionChromeRgb && d != kWhite;
        case Probe::Want::RememberedMask: return d == remembered;
        }
        return false;
    }

    bool all(std::initializer_list<Probe> probes, std::uint32_t remembered = 0) const {
        return std::all_of(probes.begin(), probes.end(), [&](const Probe& p) { return holds(p, remembered); });
    }

private:
    std::span<const std::uint8_t> source_, drawn_;
};

using W = Probe::Want;

Result<void> check_common(const Checker& check, const char* step) {
    // Points that mean the same under both crops: inside A and B, outside both, and in a black
    // gap.
    if (!check.all({{150, 140, W::Source}, {340, 290, W::Darker}, {200, 20, W::Black}})) {
        return fixture_error(fmt::format("整画布重绘 fixture {} 原图/遮罩/黑色空隙不符", step));
    }
    return core::ok();
}

Result<void> check_cleared(std::span<const std::uint8_t> source, std::span<const std::uint8_t> drawn) {
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint32_t d = rgb_at(drawn, x, y), s = rgb_at(source, x, y);
            for (const int shift : {0, 8, 16}) {
                // One step of rounding is allowed, yet a second darkening still stands out on
                // bright pixels: 200 should read about 107 and would read about 57 after two
                // passes.
                const auto want = static_cast<std::int32_t>(masked(channel(s, shift)));
                if (std::abs(static_cast<std::int32_t>(channel(d, shift)) - want) > 1) {
                    return fixture_error(fmt::format("清除选区后整画布未恰为一次整屏遮罩 ({},{})", x, y));
                }
            }
        }
    }
    return core::ok();
}

nlohmann::ordered_json report_head(const char* phase, const grab::StartupBitmap& cache, platform::NativeWindow destination) {
    nlohmann::ordered_json line;
    line["phase"] = phase;
    line["pid"] = static_cast<std::int64_t>(::getpid());
    line["native_cache_bitmap_id"] = std::to_string(cache.bitmap().id());
    line["destination_bitmap_id"] = std::to_string(destination);
    return line;
}

void add_false_tail(nlohmann::ordered_json& line) {
    // Fixed values that end both trace lines; nothing is measured for them here.
    line["screen_capture_calls"] = 0;
    for (const char* key : {"window_created", "qt_window_created", "qt_application_created", "global_input", "actual_ready_verified"}) {
        line[key] = false;
    }
}

}  // namespace

Result<void> run_whole_canvas_repaint_fixture(grab::StartupBitmap& cache, const core::DesktopRect& bounds,
                                              const std::vector<image::PixelRect>& regions, std::span<const std::uint8_t> source) {
    if (bounds.width != kWidth || bounds.height != kHeight || source.size() != std::size_t{kWidth} * kHeight * 4) {
        return fixture_error("整画布重绘 fixture 自有目标或尺寸不符");
    }
    // Without a match the paint would take the region path, and the single-copy counts expected
    // below would not describe it.
    if (!startup_bitmap_matches(cache, bounds, regions)) return fixture_error("整画布重绘 fixture 没有生产整画布来源能力");
    // Prime: the paint primitives on a one-pixel canvas of our own, made and dropped without
    // touching the cache; the X client must hold exactly what it held before.
    BRIVANTA_TRY(const auto before_prime, platform::thread_client_resource_count());
    const auto blits_before_prime = cache.blit_count(), batches_before_prime = cache.paint_count();
    platform::NativeWindow prime_id = 0;
    {
        // The inner scope releases the canvas before resources are counted again; prime_id
        // survives as a plain number for the trace.
        BRIVANTA_TRY(auto pixel_canvas, platform::SurfaceCanvas::create(1, 1));
        prime_id = pixel_canvas->drawable();
        const platform::PhysicalRect pixel{0, 0, 1, 1};
        if (!pixel_canvas->darken(std::span(&pixel, 1), kDimAlpha)) return fixture_error("整画布重绘 fixture 自有一像素 AlphaBlend 预备失败");
        if (!pixel_canvas->fill(std::span(&pixel, 1), kSelectionChromeRgb) || !pixel_canvas->fill(std::span(&pixel, 1), kWhite) ||
            !pixel_canvas->sync()) {
            return fixture_error("整画布重绘 fixture 自有一像素 FrameRect/白填充/flush 预备失败");
        }
    }
    BRIVANTA_TRY(const auto after_prime, platform::thread_client_resource_count());
    // The trial draws nothing from the cache, so its counters must not move, and the resource
    // count has to return exactly.
    if (cache.blit_count() != blits_before_prime || cache.paint_count() != batches_before_prime || after_prime != before_prime) {
        return fixture_error("整画布重绘 fixture 预备改变了冻结复制计数或 GDI 计数失效");
    }
    auto prime = report_head("startup_whole_canvas_paint_fixture_prime", cache, prime_id);
    prime["gdi_before_prime"] = before_prime;
    prime["gdi_after_prime"] = after_prime;
    prime["source_blits_before_prime"] = blits_before_prime;
    prime["source_blits_after_prime"] = cache.blit_count();
    prime["source_batches_before_prime"] = batches_before_prime;
    prime["source_batches_after_prime"] = cache.paint_count();
    prime["source_copy_counts_unchanged"] = true;
    prime["own_destination_pixel"] = {0, 0, 1, 1};
    for (const char* key : {"alpha_blend_completed", "frame_rect_completed", "white_fill_completed", "flush_completed", "warm_resources_dropped"}) {
        prime[key] = true;
    }
    add_false_tail(prime);
    grab::emit_startup_trace_line(prime);

    // A new baseline, taken before the destination exists and compared after it is released.
    BRIVANTA_TRY(const auto before_stable, platform::thread_client_resource_count());
    BRIVANTA_TRY(auto destination, platform::SurfaceCanvas::create(kWidth, kHeight));
    if (destination->drawable() == cache.bitmap().id()) return fixture_error("整画布重绘 fixture 自有目标或尺寸不符");
    const auto blit_base = cache.blit_count(), batch_base = cache.paint_count();
    // The crops overlap but neither contains the other: (260, 140) lies only in B and (150, 210)
    // only in A, so going from A to B has to both uncover and cover pixels.
    const image::PixelRect crop_a = image::rect_from_corners_clamped(40, 90, 220, 220, kWidth, kHeight);
    const image::PixelRect crop_b = image::rect_from_corners_clamped(20, 75, 300, 195, kWidth, kHeight);
    const struct Step {
        const char* name;
        std::optional<image::PixelRect> crop;
    } steps[] = {{"A", crop_a}, {"B", crop_b}, {"None", std::nullopt}};
    std::uint32_t remembered_mask = 0;
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        const auto& step = steps[k];
        BRIVANTA_TRY_VOID(paint_first_surface_frame(*destination, bounds, regions, FrameSource{&cache, 0},
                                                    FrameOverlay{step.crop, step.crop.has_value()}));
        // After step k the counters stand k + 1 above their base, one blit and one batch per
        // paint. last_blit_count rules out a batch of several region copies.
        if (cache.blit_count() != blit_base + k + 1 || cache.paint_count() != batch_base + k + 1 || cache.last_blit_count() != 1) {
            return fixture_error(fmt::format("整画布重绘 fixture {} 未实际提交单次 BitBlt/batch", step.name));
        }
        BRIVANTA_TRY(const auto drawn, destination->read_back({0, 0, static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight)}));
        const Checker check(source, drawn);
        if (k == 0) {
            BRIVANTA_TRY_VOID(check_common(check, "A"));
            // Column 39 is the frame's last and column 40 the crop's first. A 12-pixel handle
            // centred on the corner (40, 90) spans x 34 to 45 and y 84 to 95: (34, 89) lies on its
            // blue ring, (34, 84) in the box corner outside the circle, (37, 87) and (40, 90) in
            // the white. (260, 140) is dark now so that B can show it restored.
            if (!check.all({{39, 140, W::Chrome}, {40, 140, W::Source}, {34, 89, W::Chrome}, {34, 84, W::NeitherChromeNorWhite},
                            {37, 87, W::White}, {40, 90, W::White}, {260, 140, W::Darker}})) {
                return fixture_error("整画布重绘 fixture A 外侧蓝框/居中白底圆点/选区原图或将来 B 内的遮罩不符");
            }
            // This point is outside both crops, so B has to give exactly this colour again;
            // darkening on top of A's frame would change it.
            remembered_mask = rgb_at(drawn, 340, 290);
        } else if (k == 1) {
            BRIVANTA_TRY_VOID(check_common(check, "B"));
            // Where A had its frame, handle and mask, at (39, 140), (37, 87) and (260, 140), the
            // source has to be back. B's handle points are A's moved by (-20, -15), the offset
            // between the crops' top-left corners: (34, 89) becomes (14, 74). (150, 210) was clear
            // under A and is darkened now.
            if (!check.all({{40, 140, W::Source}, {39, 140, W::Source}, {37, 87, W::Source}, {260, 140, W::Source}, {19, 150, W::Chrome},
                            {20, 150, W::Source}, {14, 74, W::Chrome}, {14, 69, W::NeitherChromeNorWhite}, {17, 72, W::White},
                            {20, 75, W::White}, {340, 290, W::RememberedMask}, {150, 210, W::Darker}},
                           remembered_mask)) {
                return fixture_error("整画布重绘 fixture B 旧边框/圆点/遮罩未恢复、新圆点偏离选区角或发生累计加深");
            }
        } else {
            // With no rectangle the whole canvas is darkened alike, so each pixel can be compared
            // instead of chosen points.
            BRIVANTA_TRY_VOID(check_cleared(source, drawn));
        }
    }
    const auto blits_delta = cache.blit_count() - blit_base, batches_delta = cache.paint_count() - batch_base;
    const auto destination_id = destination->drawable();
    // Released after its id and the deltas are read and before the count, which could not return
    // to the baseline while the canvas lives.
    destination.reset();
    BRIVANTA_TRY(const auto after_stable, platform::thread_client_resource_count());
    if (after_stable != before_stable) {
        return fixture_error(fmt::format("整画布重绘 fixture 稳定 GDI 计数不相等：预备前={}, 预备后={}, 被测前={}, 被测后={}", before_prime,
                                         after_prime, before_stable, after_stable));
    }

    auto done = report_head("startup_whole_canvas_paint_fixture_complete", cache, destination_id);
    done["bounds"] = {bounds.x, bounds.y, bounds.width, bounds.height};
    done["pixels"] = kWidth * kHeight;
    done["crop_sequence"] = {"A", "B", "None"};
    // The checks above return on failure, so reaching this point is what sets these to true.
    for (const char* key : {"production_paint_resources_draw", "whole_canvas_black_gaps_valid", "overlapping_crop_old_border_restored",
                            "previously_masked_new_crop_pixels_restored", "selection_frame_outside_crop", "selection_handle_overlay_only"}) {
        done[key] = true;
    }
    // Written by hand: it has to follow kSelectionChromeRgb, as the 12 below has to follow the
    // handle size.
    done["selection_chrome_rgb"] = "#1498FF";
    done["selection_chrome_frame_physical_pixels"] = kFramePixels;
    done["selection_handle_physical_pixels"] = 12;
    for (const char* key : {"selection_handle_circle_verified", "selection_handle_white_fill_verified", "previous_selection_handle_restored",
                            "mask_did_not_accumulate", "cleared_selection_uniform_mask_and_gaps"}) {
        done[key] = true;
    }
    // Both deltas are 3 here, one blit and one batch for each step.
    done["bitblts_delta"] = blits_delta;
    done["batches_delta"] = batches_delta;
    done["single_bitblt_and_batch_each_step"] = true;
    done["native_reserved_alpha_ignored"] = true;
    done["gdi_before_prime"] = before_prime;
    done["gdi_after_prime"] = after_prime;
    done["gdi_before_stable"] = before_stable;
    done["gdi_after_stable"] = after_stable;
    done["gdi_stable_equal"] = true;
    done["paint_gdi_resources_restored"] = true;
    add_false_tail(done);
    grab::emit_startup_trace_line(done);
    return core::ok();
}

}  // namespace brivanta::capture

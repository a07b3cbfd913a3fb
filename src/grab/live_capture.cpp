#include "grab/live_capture.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "core/time.hpp"
#include "grab/fast_capture.hpp"
#include "platform/window_system.hpp"
#include "grab/capture_error.hpp"
#include "grab/screen_layout.hpp"

namespace brivanta::grab {

using core::Error;

struct LiveCapture::Output {
    std::unique_ptr<platform::OutputDuplication> duplication;
    core::DesktopRect rect;
    std::vector<std::uint8_t> pixels;  // the owned copy of the output, opaque BGRA
    bool failed = false;
};

namespace {

bool contains(const core::DesktopRect& outer, const core::DesktopRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           std::int64_t{inner.x} + inner.width <= std::int64_t{outer.x} + outer.width &&
           std::int64_t{inner.y} + inner.height <= std::int64_t{outer.y} + outer.height;
}

std::optional<core::DesktopRect> intersect(const core::DesktopRect& a, const core::DesktopRect& b) {
    const std::int64_t left = std::max(a.x, b.x);
    const std::int64_t top = std::max(a.y, b.y);
    const std::int64_t right = std::min(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
    const std::int64_t bottom = std::min(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
    if (left >= right || top >= bottom) return std::nullopt;
    return core::DesktopRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                      static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

Result<std::vector<std::unique_ptr<platform::OutputDuplication>>> duplicate_monitors(
    const std::optional<core::DesktopRect>& area) {
    constexpr std::int64_t kMaxI32 = std::numeric_limits<std::int32_t>::max();
    if (area && (area->width == 0 || area->height == 0 || std::int64_t{area->x} + area->width > kMaxI32 ||
                 std::int64_t{area->y} + area->height > kMaxI32)) {
        return plain_capture_error("采集物理范围无效", core::ErrorKind::bad_input);
    }
    BRIVANTA_TRY(auto monitors, platform::window_system().monitors());
    std::vector<std::unique_ptr<platform::OutputDuplication>> outputs;
    for (const auto& monitor : monitors) {
        if (monitor.rect.width <= 0 || monitor.rect.height <= 0) continue;
        const core::DesktopRect rect{monitor.rect.x, monitor.rect.y, static_cast<std::uint32_t>(monitor.rect.width),
                              static_cast<std::uint32_t>(monitor.rect.height)};
        if (area && !intersect(rect, *area)) continue;
        BRIVANTA_TRY(auto duplication, platform::duplicate_output(monitor.rect));
        outputs.push_back(std::move(duplication));
    }
    if (area && outputs.empty()) return plain_capture_error("采集选区未与活动显示器相交", core::ErrorKind::bad_input);
    return outputs;
}

}  // namespace

LiveCapture::LiveCapture(LiveCapture&&) noexcept = default;
LiveCapture& LiveCapture::operator=(LiveCapture&&) noexcept = default;
LiveCapture::~LiveCapture() = default;

Result<LiveCapture> LiveCapture::open_desktop() {
    BRIVANTA_TRY(auto outputs, duplicate_monitors(std::nullopt));
    return begin(std::move(outputs), std::nullopt);
}

Result<LiveCapture> LiveCapture::open_region(const core::DesktopRect& area, const CancelCheck& cancel) {
    BRIVANTA_TRY(auto outputs, duplicate_monitors(area));
    return begin(std::move(outputs), area, cancel);
}

Result<LiveCapture> LiveCapture::begin(std::vector<std::unique_ptr<platform::OutputDuplication>> outputs,
                                       std::optional<core::DesktopRect> area, const CancelCheck& cancel, LeaseClock clock) {
    std::vector<core::DesktopRect> rects;
    for (const auto& output : outputs) {
        const auto r = output->desktop_rect();
        rects.push_back({r.x, r.y, static_cast<std::uint32_t>(std::max(r.width, 0)),
                         static_cast<std::uint32_t>(std::max(r.height, 0))});
    }
    const auto bounds = monitor_union_bounds(rects);
    if (!bounds) return Error::unavailable({"未找到活动屏幕", "No active display found"});
    if (area && !contains(*bounds, *area)) {
        return Error::bad_input({"采集范围超出活动屏幕布局", "Capture area is outside the active displays"});
    }
    LiveCapture session;
    session.bounds_ = *bounds;
    session.initial_area_ = area;
    session.clock_ = std::move(clock);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (cancel && cancel()) return capture_cancelled();
        BRIVANTA_TRY(const auto length, frozen_byte_length(rects[i].width, rects[i].height));
        Output output{std::move(outputs[i]), rects[i], {}, false};
        output.pixels.assign(static_cast<std::size_t>(length), 0);
        session.outputs_.push_back(std::move(output));
    }
    if (cancel && cancel()) return capture_cancelled();
    // The first frame of every output fills its owned copy.
    for (auto& output : session.outputs_) BRIVANTA_TRY_VOID(session.refresh(output, std::nullopt, cancel));
    return session;
}

Result<void> LiveCapture::refresh(Output& output, const std::optional<image::PixelRect>& rect, const CancelCheck& cancel) {
    if (output.failed) return plain_capture_error("桌面采集通道已失败，不能再次获取或提交帧");
    if (rect && !core::fits_within(*rect, output.rect.width, output.rect.height)) return plain_capture_error("连续采集选区超出显示器");
    if (cancel && cancel()) return capture_cancelled();
    auto acquired = output.duplication->acquire_next_frame(0);
    if (!acquired) {
        output.failed = true;
        return acquired.error();
    }
    if (!*acquired) return core::ok();  // nothing changed: the owned copy stays as it is
    const platform::DuplicatedFrame frame = std::move(**acquired);
    FrameLease lease(*output.duplication, clock_);
    Result<void> outcome = core::ok();
    if (frame.last_present_time == 0) {
        outcome = std::move(lease).finish_without_result(std::nullopt, cancel);
    } else if (!frame.surface) {
        outcome = std::move(lease).finish_without_result(plain_capture_error("连续采集帧为空"), cancel);
    } else if (frame.surface->width() != output.rect.width || frame.surface->height() != output.rect.height) {
        outcome = std::move(lease).finish_without_result(plain_capture_error("显示器模式变化，采集已停止"), cancel);
    } else {
        const image::PixelRect copy = rect.value_or(image::PixelRect{0, 0, output.rect.width, output.rect.height});
        auto copied = lease.submit_frame_copy([&]() -> Result<void> {
            const std::size_t row_bytes = std::size_t{copy.width} * 4;
            for (std::uint32_t r = 0; r < copy.height; ++r) {
                const std::uint8_t* from = frame.surface->row(copy.y + r) + std::size_t{copy.x} * 4;
                std::uint8_t* to = output.pixels.data() + (std::size_t{copy.y + r} * output.rect.width + copy.x) * 4;
                copy_bgra_opaque(from, to, row_bytes);
            }
            return core::ok();
        });
        outcome = std::move(lease).finish(std::move(copied), cancel);
    }
    if (!outcome && outcome.error().kind() != core::ErrorKind::cancelled) output.failed = true;
    return outcome;
}

Result<LiveAreaPixels> LiveCapture::read_region(const core::DesktopRect& area, const CancelCheck& cancel) {
    LiveAreaPixels out;
    BRIVANTA_TRY_VOID(read_region_into(area, out, cancel));
    return out;
}

Result<void> LiveCapture::read_region_into(const core::DesktopRect& area, LiveAreaPixels& into,
                                           const CancelCheck& cancel) {
    const auto start = core::qpc_now();
    if (cancel && cancel()) return capture_cancelled();
    if (initial_area_ && !contains(*initial_area_, area)) {
        return Error::bad_input({"采集范围超出初始化选区，请重新建立采集器", "Capture area exceeds the initial selection; restart capture"});
    }
    if (area.width == 0 || area.height == 0 || !contains(bounds_, area)) {
        return Error::bad_input({"采集范围超出当前屏幕布局", "Capture area is outside the current displays"});
    }
    if (std::uint64_t{area.width} * area.height >= (std::uint64_t{1} << 62)) {
        return Error::budget({"采集范围过大", "Capture area is too large"});
    }
    const bool rect_mode = static_cast<bool>(cancel) || initial_area_.has_value();
    into.width = area.width;
    into.height = area.height;
    try {
        into.pixels.resize(std::size_t{area.width} * area.height * 4);
    } catch (const std::bad_alloc&) {
        return Error::budget({"采集选区内存不足", "Not enough memory for the capture area"});
    }
    // Only an area some output does not wholly cover has gaps to paint black; a reused buffer
    // still holds the last read there.
    const bool one_output_covers = std::any_of(outputs_.begin(), outputs_.end(), [&](const Output& output) {
        const auto part = intersect(area, output.rect);
        return part && part->width == area.width && part->height == area.height;
    });
    if (!one_output_covers) {
        for (std::size_t i = 0; i < into.pixels.size(); i += 4) {
            into.pixels[i] = into.pixels[i + 1] = into.pixels[i + 2] = 0;
            into.pixels[i + 3] = 255;
        }
    }
    for (auto& output : outputs_) {
        if (cancel && cancel()) return capture_cancelled();
        const auto part = intersect(area, output.rect);
        if (!part) continue;
        const image::PixelRect local{static_cast<std::uint32_t>(part->x - output.rect.x),
                           static_cast<std::uint32_t>(part->y - output.rect.y), part->width, part->height};
        BRIVANTA_TRY_VOID(refresh(output, rect_mode ? std::optional<image::PixelRect>(local) : std::nullopt, cancel));
        const std::size_t row_bytes = std::size_t{part->width} * 4;
        for (std::uint32_t r = 0; r < part->height; ++r) {
            if (r % 64 == 0 && r > 0 && cancel && cancel()) return capture_cancelled();
            const std::uint8_t* from =
                output.pixels.data() + (std::size_t{local.y + r} * output.rect.width + local.x) * 4;
            std::uint8_t* to = into.pixels.data() +
                               (std::size_t(part->y - area.y + static_cast<std::int64_t>(r)) * area.width +
                                static_cast<std::size_t>(part->x - area.x)) * 4;
            std::memcpy(to, from, row_bytes);
        }
    }
    into.elapsed_ms = core::qpc_elapsed_ms(start, core::qpc_now());
    return core::ok();
}

LiveMemoryStats LiveCapture::memory_stats() const {
    LiveMemoryStats stats;
    for (const auto& output : outputs_) {
        const std::uint64_t pixels = std::uint64_t{output.rect.width} * output.rect.height;
        stats.owned_pixels += pixels;
        stats.surface_pixels += pixels;
        ++stats.outputs;
    }
    return stats;
}

}  // namespace brivanta::grab

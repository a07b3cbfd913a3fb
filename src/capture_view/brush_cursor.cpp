#include "capture_view/brush_cursor.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::capture_view {

namespace {

std::uint32_t cell_size(std::uint32_t key) {
    const double r = key * 0.25 * 0.5;
    return 2 * static_cast<std::uint32_t>(std::ceil(r)) + 5;
}

std::uint64_t estimated_bytes(std::uint32_t n) { return (std::uint64_t{n} / 16 * 2 + 4 * std::uint64_t{n} + 2) * n; }

std::uint8_t channel(double value) { return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0)); }

}  // namespace

BrushCursor draw_brush_cursor(std::uint32_t key) {
    const double r = key * 0.25 * 0.5;
    const std::uint32_t n = cell_size(key);
    const double c = n / 2 + 0.5;
    auto image = std::make_shared<image::BgraImage>();
    image->width = n;
    image->height = n;
    image->pixels.assign(std::size_t{n} * n * 4, 0);
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const double d = std::fabs(std::hypot(i + 0.5 - c, j + 0.5 - c) - r);
            const double a = std::clamp(1.25 - d, 0.0, 1.0);
            const double h = std::clamp(2.25 - d, 0.0, 1.0) * 0.55;
            const double alpha = h * (1 - a) + a;
            // A pixel the ring does not reach stays transparent: its colour is never divided by a
            // zero alpha. Each channel is rounded once.
            if (alpha <= 0) continue;
            auto* p = &image->pixels[(std::size_t{j} * n + i) * 4];
            p[0] = channel((32 * h * (1 - a) + 255 * a) / alpha);
            p[1] = channel((24 * h * (1 - a) + 255 * a) / alpha);
            p[2] = channel((16 * h * (1 - a) + 255 * a) / alpha);
            p[3] = channel(255 * alpha);
        }
    }
    const std::uint32_t m = n / 2;
    if (key * 0.25 >= 10) {
        const auto set = [&](std::uint32_t x, std::uint32_t y, std::uint32_t bgra) {
            auto* p = &image->pixels[(std::size_t{y} * n + x) * 4];
            p[0] = static_cast<std::uint8_t>(bgra), p[1] = static_cast<std::uint8_t>(bgra >> 8);
            p[2] = static_cast<std::uint8_t>(bgra >> 16), p[3] = static_cast<std::uint8_t>(bgra >> 24);
        };
        for (const auto& [x, y] : {std::pair{m - 1, m}, std::pair{m + 1, m}, std::pair{m, m - 1}, std::pair{m, m + 1}}) {
            set(x, y, 0xCC101820);
        }
        set(m, m, 0xFFFFFFFF);
    }
    return {std::move(image), {static_cast<std::int32_t>(m), static_cast<std::int32_t>(m)}};
}

std::optional<BrushCursor> BrushCursorCache::cursor_for_diameter(float diameter) {
    if (!std::isfinite(diameter) || diameter < 6 || diameter > 512) return std::nullopt;
    const auto key = static_cast<std::uint32_t>(std::lround(static_cast<double>(diameter) * 4));
    std::lock_guard lock(mutex_);
    for (const auto& [k, cursor] : entries_) {
        if (k == key) return cursor;
    }
    if (entries_.size() >= kMaxEntries) return std::nullopt;
    const std::uint64_t bytes = estimated_bytes(cell_size(key));
    if (kMaxBytes - bytes_ < bytes) return std::nullopt;
    auto cursor = draw_brush_cursor(key);
    entries_.emplace_back(key, cursor);
    bytes_ += bytes;
    return cursor;
}

std::size_t BrushCursorCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::optional<BrushCursor> brush_cursor_for_diameter(float diameter) {
    static BrushCursorCache cache;
    return cache.cursor_for_diameter(diameter);
}

}  // namespace brivanta::capture_view

#include "capture/window_probes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::capture {

namespace {

constexpr std::uint32_t kSmallestSampledSide = 8;

image::PixelRect centre_sample(std::uint32_t width, std::uint32_t height) {
    return {width / 2 - 1, height / 2 - 1, 3, 3};
}

bool within_one(double a, double b) { return std::fabs(a - b) <= 1.0; }

}  // namespace

std::uint32_t physical_extent(float logical, float scale) {
    const double physical = std::round(static_cast<double>(logical) * static_cast<double>(scale));
    if (std::isnan(physical)) return 0;
    return static_cast<std::uint32_t>(
        std::clamp(physical, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

core::Result<image::PixelRect> window_sample_rect(std::uint32_t client_width, std::uint32_t client_height,
                                                  std::optional<image::PixelRect> requested) {
    if (client_width < kSmallestSampledSide || client_height < kSmallestSampledSide) {
        return core::Error::internal("界面窗口太小，无法采样");
    }
    const auto sample = requested.value_or(centre_sample(client_width, client_height));
    if (!core::fits_within(sample, client_width, client_height)) return core::Error::internal("采样区域超出自有界面窗口");
    return sample;
}

core::Result<image::PixelRect> pin_window_sample_rect(std::uint32_t client_width, std::uint32_t client_height) {
    if (client_width < kSmallestSampledSide || client_height < kSmallestSampledSide) {
        return core::Error::internal("贴图窗口太小");
    }
    return centre_sample(client_width, client_height);
}

core::Result<SecondScreen> second_screen(std::span<const core::DesktopRect> screens, core::Point<std::int32_t> point) {
    std::optional<std::size_t> under;
    for (std::size_t i = 0; i < screens.size() && !under; ++i) {
        const auto& s = screens[i];
        if (s.x <= point.x && point.x < std::int64_t{s.x} + s.width && s.y <= point.y &&
            point.y < std::int64_t{s.y} + s.height) {
            under = i;
        }
    }
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (under == i) continue;
        const auto& s = screens[i];
        return SecondScreen{i, {std::int64_t{s.x} + s.width / 2, std::int64_t{s.y} + s.height / 2}};
    }
    return core::Error::internal("专项需要两个显示器，以真实验证结束锚点与闲置跨屏悬停");
}

bool client_size_matches(const ClientSizeFacts& facts) {
    const double scale = facts.scale;
    if (!within_one(facts.client_width, facts.logical_width * scale) ||
        !within_one(facts.client_height, facts.logical_height * scale)) {
        return false;
    }
    if (facts.expected_logical && (!within_one(facts.logical_width, facts.expected_logical->width) ||
                                   !within_one(facts.logical_height, facts.expected_logical->height))) {
        return false;
    }
    return facts.sequence == facts.expected_sequence && facts.active_and_foreground;
}

}  // namespace brivanta::capture

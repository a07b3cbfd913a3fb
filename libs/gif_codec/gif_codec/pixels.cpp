#include "gif_codec/pixels.hpp"

#include <algorithm>
#include <cassert>

namespace gif_codec {
namespace {

std::vector<std::pair<std::uint32_t, std::uint32_t>> spans(std::uint32_t source, std::uint32_t output) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    out.reserve(output);
    const std::uint64_t s = source;
    const std::uint64_t o = output;
    for (std::uint64_t i = 0; i < o; ++i) {
        const std::uint64_t start = i * s / o;
        const std::uint64_t end = std::clamp<std::uint64_t>(((i + 1) * s + o - 1) / o, start + 1, s);
        out.emplace_back(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end));
    }
    return out;
}

Rgb source_pixel(std::span<const std::uint8_t> frame, std::size_t offset) {
    return {frame[offset + 2], frame[offset + 1], frame[offset]};
}

// How often output pixel (x, y) of a W × H frame enters the histogram: every fourth column and row,
// and the last column and row once more.
std::uint32_t sample_weight(std::uint32_t at, std::uint32_t length) {
    return (at % 4 == 0 ? 1u : 0u) + (at == length - 1 ? 1u : 0u);
}

}  // namespace

FrameScaler::FrameScaler(FrameSize size, FrameSize output) : size_(size), output_(output) {
    assert(size.width != 0 && size.height != 0 && output.width != 0 && output.height != 0);
    if (!pass_through()) {
        x_spans_ = spans(size.width, output.width);
        y_spans_ = spans(size.height, output.height);
    }
}

Rgb sample_scaled_color(const FrameScaler& scaler, std::span<const std::uint8_t> frame, std::uint32_t x,
                        std::uint32_t y) {
    const std::size_t stride = static_cast<std::size_t>(scaler.size().width) * 4;
    if (scaler.pass_through()) return source_pixel(frame, y * stride + static_cast<std::size_t>(x) * 4);
    const auto [x0, x1] = scaler.x_spans()[x];
    const auto [y0, y1] = scaler.y_spans()[y];
    std::uint32_t r = 0, g = 0, b = 0;
    for (std::uint32_t sy = y0; sy < y1; ++sy) {
        const std::uint8_t* row = frame.data() + sy * stride;
        for (std::uint32_t sx = x0; sx < x1; ++sx) {
            b += row[sx * 4];
            g += row[sx * 4 + 1];
            r += row[sx * 4 + 2];
        }
    }
    const std::uint32_t n = (x1 - x0) * (y1 - y0);
    return {static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n), static_cast<std::uint8_t>(b / n)};
}

void sample_frame_histogram(const FrameScaler& scaler, ColorHistogram& histogram, std::span<const std::uint8_t> frame) {
    const FrameSize out = scaler.output();
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const std::uint32_t cy = sample_weight(y, out.height);
        if (cy == 0) continue;
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const std::uint32_t weight = sample_weight(x, out.width) * cy;
            if (weight != 0) histogram.add(sample_scaled_color(scaler, frame, x, y), weight);
        }
    }
}

std::expected<std::vector<std::uint16_t>, std::string> compute_frame_keys(const FrameScaler& scaler,
                                                                         ColorHistogram& histogram,
                                                                         std::span<const std::uint8_t> frame,
                                                                         const GifCancelCheck& cancel) {
    const FrameSize out = scaler.output();
    std::vector<std::uint16_t> keys;
    keys.reserve(static_cast<std::size_t>(out.width) * out.height);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        if (y % 16 == 0 && !cancel()) return std::unexpected(std::string(kCancelledText));
        const std::uint32_t cy = sample_weight(y, out.height);
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const Rgb c = sample_scaled_color(scaler, frame, x, y);
            keys.push_back(color_key(c));
            const std::uint32_t weight = cy * sample_weight(x, out.width);
            if (weight != 0) histogram.add(c, weight);
        }
    }
    if (!cancel()) return std::unexpected(std::string(kCancelledText));
    return keys;
}

std::vector<std::uint8_t> index_frame_directly(const FrameScaler& scaler, std::span<const std::uint8_t> frame,
                                               const GifPalette& palette) {
    std::vector<std::uint8_t> indices;
    if (scaler.pass_through()) {
        indices.reserve(frame.size() / 4);
        for (std::size_t at = 0; at + 4 <= frame.size(); at += 4)
            indices.push_back(palette_index_of(palette, source_pixel(frame, at)));
        return indices;
    }
    const FrameSize out = scaler.output();
    indices.reserve(static_cast<std::size_t>(out.width) * out.height);
    for (std::uint32_t y = 0; y < out.height; ++y)
        for (std::uint32_t x = 0; x < out.width; ++x)
            indices.push_back(palette_index_of(palette, sample_scaled_color(scaler, frame, x, y)));
    return indices;
}

}  // namespace gif_codec

#pragma once
// Decoded video frames (4 bytes a pixel: B, G, R, X) scaled by area averaging to the GIF's size and
// turned into 15-bit colour keys or straight into palette indices, while a sparse sample of the
// output pixels feeds the palette's histogram.
#include "gif_codec/palette.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace gif_codec {

// Called without arguments; false when the job has been cancelled.
using GifCancelCheck = std::function<bool()>;

struct FrameSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const FrameSize&) const = default;
};

class FrameScaler {
public:
    // All four dimensions are non-zero (the export checks its sizes first).
    FrameScaler(FrameSize size, FrameSize output);

    FrameSize size() const { return size_; }
    FrameSize output() const { return output_; }
    bool pass_through() const { return size_ == output_; }
    // Source column / row ranges [start, end) averaged into one output column / row.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& x_spans() const { return x_spans_; }
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& y_spans() const { return y_spans_; }

private:
    FrameSize size_;
    FrameSize output_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> x_spans_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> y_spans_;
};

// The frame holds at least width × height × 4 bytes of the scaler's source size.
Rgb sample_scaled_color(const FrameScaler& scaler, std::span<const std::uint8_t> frame, std::uint32_t x,
                        std::uint32_t y);
void sample_frame_histogram(const FrameScaler& scaler, ColorHistogram& histogram, std::span<const std::uint8_t> frame);
std::expected<std::vector<std::uint16_t>, std::string> compute_frame_keys(const FrameScaler& scaler,
                                                                         ColorHistogram& histogram,
                                                                         std::span<const std::uint8_t> frame,
                                                                         const GifCancelCheck& cancel);
std::vector<std::uint8_t> index_frame_directly(const FrameScaler& scaler, std::span<const std::uint8_t> frame,
                                               const GifPalette& palette);

}  // namespace gif_codec

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "ocr/ocr_result.hpp"

namespace brivanta::ocr::ppocr {

// BGRA bytes read as the working image they make, without building it.
struct BgraPixels {
    const std::uint8_t* bgra = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct Rgb {
    float r, g, b;
};

// One BGRA pixel composited over white: the working image's value of that pixel.
inline Rgb composite_over_white(const std::uint8_t* bgra) {
    const float alpha = bgra[3] / 255.0f;
    const float white = 255.0f * (1.0f - alpha);
    return {bgra[2] * alpha + white, bgra[1] * alpha + white, bgra[0] * alpha + white};
}

// The working image of one recognition: R, G, B floats 0..255 per pixel, composited over white.
// A recognition reads it straight from the picture's BGRA bytes (`bgra`), computing each value
// where it is read: held as floats it would be 25 MB on a full screen, alive beside the line
// models. Held floats (`pixels`) serve images made without a picture.
struct OcrRgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<float> pixels;          // row-major, three floats per pixel; empty with `bgra`
    const std::uint8_t* bgra = nullptr; // row-major BGRA bytes, borrowed

    Rgb at(std::uint32_t x, std::uint32_t y) const {
        const std::size_t index = std::size_t{y} * width + x;
        if (bgra) return composite_over_white(bgra + index * 4);
        const float* p = pixels.data() + index * 3;
        return {p[0], p[1], p[2]};
    }
    // Whether every pixel has its value: the bytes, or a float for each channel.
    bool is_whole() const { return bgra || pixels.size() == std::size_t{width} * height * 3; }
};

// Bilinear sample with coordinates clamped to the image. Both forms give the same values for the
// same pixels.
Rgb sample_bilinear(const OcrRgbImage& image, float x, float y);
Rgb sample_bilinear(const BgraPixels& image, float x, float y);

inline float normalise_channel(float value) { return value / 127.5f - 1.0f; }

// Corners top-left, top-right, bottom-right, bottom-left as read.
using Quad = std::array<OcrPoint, 4>;

bool quad_is_convex(const Quad& quad);

// An upright text-line frame whose projective mapping takes (u along, v across), both 0..1, to
// image pixels. `flipped` turns the frame by 180° for lines that read upside down.
struct LineCrop {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0;
    bool flipped = false;

    // The image point of (u, v), the flip applied.
    OcrPoint map(double u, double v) const;
};

core::Result<LineCrop> build_line_crop(const Quad& quad);

struct RecognitionWidth {
    std::uint64_t width;  // columns that carry the line
    std::uint64_t padded; // the model input width
};
core::Result<RecognitionWidth> recognition_input_width(std::uint64_t crop_width,
                                                       std::uint64_t crop_height,
                                                       std::uint32_t model_height);

// The quad of the line section [s, t], or nothing when the section or its quad is degenerate.
std::optional<Quad> line_sub_quad(const LineCrop& crop, double s, double t);

// The integer box that bounds a quad inside an image, or nothing when it is empty.
std::optional<OcrBox> quad_pixel_bounds(const Quad& quad, std::uint32_t width,
                                        std::uint32_t height);

} // namespace brivanta::ocr::ppocr

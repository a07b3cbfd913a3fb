/*
 * Shrinks a BGRA image by area averaging. For each output pixel it sums the source pixels
 * underneath, weighted by how much of each is covered, in premultiplied 16-bit form. The rounded
 * averages of the whole picture are collected first and only then divided by their alpha into
 * 8-bit pixels. The input checks have to come before the averaging, since the pixel reader does no
 * bounds check, and the memory budget is tested both before the averaging and after the output is
 * reserved.
 */
#include "viewer/thumbnail.hpp"

#include <algorithm>
#include <new>
#include <vector>

namespace brivanta::viewer {

namespace {

core::Error thumbnail_error(core::ErrorKind kind, const char* zh, const char* en) { return {kind, {zh, en}}; }

// The source pixels under output pixel `out` of `count` along a side of `size` source pixels:
// in units where a source pixel is `count` long and an output pixel `size` long, every
// overlap is a whole number, and the weights under one output pixel add up to `size`.
struct Span {
    // `first` is included and `end` is one past the last source pixel touched.
    std::uint64_t first = 0;
    std::uint64_t end = 0;
};
// The start rounds down and the end rounds up, so source pixels only partly covered are visited
// too. With 300 source pixels on 256 outputs, output 0 reaches 300/256 of a source pixel, giving
// first 0 and end 2.
Span covered(std::uint64_t out, std::uint64_t count, std::uint64_t size) {
    return {out * size / count, ((out + 1) * size + count - 1) / count};
}
std::uint64_t overlap(std::uint64_t source, std::uint64_t out, std::uint64_t count, std::uint64_t size) {
    // In the same example source pixel 0 spans 0 to 256 and output 0 spans 0 to 300, an overlap of
    // 256; source pixel 1 adds 300 - 256 = 44, and together they make 300.
    const std::uint64_t begin = std::max(source * count, out * size);
    const std::uint64_t end = std::min((source + 1) * count, (out + 1) * size);
    // The values are unsigned, so without this test ranges that do not meet would wrap to a huge
    // weight.
    return end > begin ? end - begin : 0;
}

}  // namespace

// Rounds to the nearest value: colour 200 at alpha 128 gives alpha 32896 and (200 × 32896 + 127) /
// 255 = 25801. The caller must keep `x` and `y` inside the image.
std::array<std::uint32_t, 4> read_premultiplied_pixel(const image::BgraImage& image, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
    const std::uint32_t a16 = p[3] * 257u;
    const auto scaled = [a16](std::uint8_t c) { return (c * a16 + 127) / 255; };
    return {scaled(p[0]), scaled(p[1]), scaled(p[2]), a16};
}

core::Result<std::shared_ptr<const image::BgraImage>> build_thumbnail(const image::BgraImage& image) {
    const std::uint64_t width = image.width, height = image.height;
    // The product is bounded before it is multiplied by four, so the expected byte count cannot
    // wrap.
    if (width == 0 || height == 0 || width * height >= (1ull << 62) || image.pixels.size() != width * height * 4)
        return thumbnail_error(core::ErrorKind::bad_input, "缩略图像素无效", "Invalid thumbnail pixels");
    // Never below 256, so a small image is not enlarged: 100 × 50 stays as it is. A 1000 × 2 image
    // gives 256 × 0, and the lower bound of 1 lifts the height to 1.
    const std::uint64_t m = std::max<std::uint64_t>(std::max(width, height), kThumbnailSide);
    const std::uint64_t tw = std::max<std::uint64_t>(1, width * kThumbnailSide / m);
    const std::uint64_t th = std::max<std::uint64_t>(1, height * kThumbnailSide / m);

    // The averages, four values a pixel, then the output: together within the workspace.
    std::vector<std::uint32_t> averages;
    averages.reserve(tw * th * 4);
    // Keeps the multiplication by four in the budget test from wrapping.
    if (averages.capacity() >= (1ull << 62))
        return thumbnail_error(core::ErrorKind::budget, "缩略图容量溢出", "Thumbnail capacity overflow");
    // Counts capacity, since a vector may hold more than was asked for. A full 256 × 256 needs
    // 1,048,576 bytes of averages and 262,144 of output, within the limit.
    const auto over_budget = [&](std::uint64_t output) { return 4 * averages.capacity() + output > kThumbnailWorkspaceBytes; };
    if (over_budget(tw * th * 4))
        return thumbnail_error(core::ErrorKind::budget, "缩略图暂存超过预算", "Thumbnail workspace exceeds its budget");

    // One output row at a time: every source row under it adds its covered share to each output
    // pixel its pixels fall in.
    std::vector<double> row(tw * 4);
    // The row weights under an output pixel add up to `height` and the column weights to `width`,
    // so this one divisor serves every output pixel.
    const double total = static_cast<double>(width) * static_cast<double>(height);
    for (std::uint64_t oy = 0; oy < th; ++oy) {
        std::ranges::fill(row, 0.0);
        const Span rows = covered(oy, th, height);
        for (std::uint64_t y = rows.first; y < rows.end && y < height; ++y) {
            const auto wy = static_cast<double>(overlap(y, oy, th, height));
            for (std::uint64_t ox = 0; ox < tw; ++ox) {
                const Span columns = covered(ox, tw, width);
                for (std::uint64_t x = columns.first; x < columns.end && x < width; ++x) {
                    const double w = wy * static_cast<double>(overlap(x, ox, tw, width));
                    const auto pixel = read_premultiplied_pixel(image, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                    for (std::size_t c = 0; c < 4; ++c) row[ox * 4 + c] += w * pixel[c];
                }
            }
        }
        // Adding 0.5 before the cut to an integer rounds to nearest, as the sums are never
        // negative.
        for (const double sum : row) averages.push_back(static_cast<std::uint32_t>(sum / total + 0.5));
    }

    auto thumbnail = std::make_shared<image::BgraImage>();
    try {
        thumbnail->pixels.reserve(tw * th * 4);
    } catch (const std::bad_alloc&) {
        return thumbnail_error(core::ErrorKind::budget, "缩略图分配失败", "Thumbnail allocation failed");
    }
    if (over_budget(thumbnail->pixels.capacity()))
        return thumbnail_error(core::ErrorKind::budget, "缩略图暂存超过预算", "Thumbnail workspace exceeds its budget");
    for (std::size_t i = 0; i < averages.size(); i += 4) {
        // Colour is divided by the averaged alpha to undo the premultiplication: 25801 at alpha
        // 32896 comes back as 200. A fully transparent average has no colour to recover and would
        // divide by zero, so it is written as 0.
        const std::uint32_t a16 = averages[i + 3];
        for (std::size_t c = 0; c < 3; ++c)
            thumbnail->pixels.push_back(
                a16 == 0 ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (a16 / 2 + averages[i + c] * 255) / a16)));
        // Undoes the factor 257 with rounding: 65535 becomes 255.
        thumbnail->pixels.push_back(static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (a16 + 128) / 257)));
    }
    thumbnail->width = static_cast<std::uint32_t>(tw);
    thumbnail->height = static_cast<std::uint32_t>(th);
    if (thumbnail->pixels.empty()) return thumbnail_error(core::ErrorKind::internal, "缩略图为空", "Empty thumbnail");
    return std::shared_ptr<const image::BgraImage>(std::move(thumbnail));
}

}  // namespace brivanta::viewer

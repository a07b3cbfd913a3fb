// fuzz-links: lumetra_long_clip
// Feeds arbitrary screen content to the long capture's engine: the first bytes give the frame size
// (32 to 95 wide, 64 to 191 high), the axis and band detection, and the scroll of each later frame;
// the rest paint the page the frames are cut from. Every frame must end in a step or an error, the
// coalescing decision in a yes or no, and the document in an image of its own size, a clip
// export, the clip's preview cells and its recognition mask, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "long_clip/clip_preview.hpp"
#include "long_clip/clip_source_mapping.hpp"
#include "long_clip/clipped_export.hpp"
#include "long_clip/long_clip_edit.hpp"
#include "long_clip/long_frame_coalesce.hpp"
#include "long_clip/long_stitcher.hpp"

using namespace brivanta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    const std::uint32_t width = 32 + data[0] % 64;
    const std::uint32_t height = 64 + data[1] % 128;
    const bool horizontal = data[2] & 1;
    const bool detect = data[2] & 2;
    const std::uint32_t frames = 2 + data[3] % 6;
    const std::uint8_t* steps = data + 4;
    const std::uint8_t* paint = data + 8;
    const std::size_t paint_size = size - 8;
    // A page four frames long along the scroll axis, painted from the input in turn.
    const std::uint32_t along = (horizontal ? width : height) * 4;
    const std::uint32_t across = horizontal ? height : width;
    std::vector<std::uint8_t> page(std::size_t{along} * across);
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = paint_size ? paint[i % paint_size] ^ static_cast<std::uint8_t>(i / across) : 0;
    const auto frame_at = [&](std::uint32_t offset) {
        auto f = std::make_shared<image::BgraImage>();
        f->width = width;
        f->height = height;
        f->pixels.resize(std::size_t{width} * height * 4);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint32_t line = (horizontal ? x : y) + offset;
                const std::uint32_t cross = horizontal ? y : x;
                const std::uint8_t v = page[(std::size_t{line % along}) * across + cross];
                std::uint8_t* p = f->pixels.data() + (std::size_t{y} * width + x) * 4;
                p[0] = v, p[1] = static_cast<std::uint8_t>(v * 3), p[2] = static_cast<std::uint8_t>(v + 41), p[3] = 255;
            }
        return long_clip::LongFrame(std::move(f));
    };
    auto stitcher = long_clip::LongStitcher::start(frame_at(0), {std::nullopt, std::nullopt, horizontal, detect});
    if (!stitcher) return 0;
    std::uint32_t offset = 0;
    std::vector<long_clip::LongFrame> seen{frame_at(0)};
    for (std::uint32_t i = 1; i < frames; ++i) {
        offset = (offset + steps[i % 4]) % (along / 2);
        seen.push_back(frame_at(offset));
        (void)stitcher->stitch_next_frame(seen.back());
    }
    if (seen.size() >= 3) (void)long_clip::should_coalesce_middle_frame(*seen[0], *seen[1], *seen[2]);
    const auto image = long_clip::compose_long_image(stitcher->document());
    if (!image) return 0;
    if (image->width != stitcher->document_width() || image->height != stitcher->document_height()) __builtin_trap();
    auto clip = long_clip::new_long_clip(image->width, image->height, horizontal);
    if (!clip) return 0;
    const std::uint32_t length = horizontal ? image->width : image->height;
    (void)long_clip::add_long_clip_cut(*clip, steps[0] % length, steps[1] % length);
    (void)long_clip::export_clipped_long_image(*image, *clip);
    // The clip editor's preview and recognition over the same clip, at a zoom from the input.
    const auto projection = long_clip::build_long_clip_projection(*clip, clip->cuts);
    const float zoom = 1.0f / static_cast<float>(1u << (steps[2] % 12));
    const auto plan = long_clip::plan_clip_preview_tiles(projection, {-static_cast<float>(steps[3]), 0, zoom}, {0, 0, 640, 480});
    if (plan && !plan->tiles.empty()) {
        const image::PixelRect cell = plan->tiles.front();
        image::BgraImage part{std::vector<std::uint8_t>(std::size_t{cell.width} * cell.height * 4, steps[0]), 0, cell.width, cell.height};
        (void)long_clip::render_clip_preview_tile(part, cell, plan->step);
    }
    (void)long_clip::map_recognition_image_to_clip(*image, {0, 0, image->width, image->height}, *clip);
    (void)long_clip::map_clip_point_with_overshoot(projection, static_cast<float>(steps[1]) - 50, static_cast<float>(steps[2]));
    return 0;
}

/*
 * Fixes an image's frames, scale and id at creation, so that copies can share them.
 */
#include "ui/render_image.hpp"

#include <atomic>

namespace brivanta::ui {

std::uint64_t next_render_image_id() {
    static std::atomic<std::uint64_t> counter{0};
    // fetch_add returns the value before the addition: the first id is 1, and 0 stays with images
    // that hold no data.
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

RenderImage RenderImage::create(std::vector<std::shared_ptr<const image::BgraImage>> frames,
                                float scale) {
    // If this drops every frame, the image is empty but still has its own id.
    std::erase_if(frames, [](const auto& f) { return !f || !f->has_consistent_size(); });
    RenderImage image;
    image.data_ =
        std::make_shared<const Data>(Data{next_render_image_id(), scale, std::move(frames)});
    return image;
}

RenderImage RenderImage::from_image(image::BgraImage frame, float scale) {
    return create({std::make_shared<const image::BgraImage>(std::move(frame))}, scale);
}

} // namespace brivanta::ui

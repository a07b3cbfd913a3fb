#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/bgra_image.hpp"

namespace brivanta::ui {

// The image object elements draw: one or more immutable BGRA frames with a process-unique id (the
// renderer caches its prepared copy by id) and a scale (image pixels per logical pixel). Copies
// share the frames; the frames stay alive while any copy, including the renderer's, holds them.
class RenderImage {
public:
    RenderImage() = default;
    // Wraps the frames under a fresh id. Frames whose buffer does not match their size are dropped.
    static RenderImage create(std::vector<std::shared_ptr<const image::BgraImage>> frames,
                              float scale = 1.0f);
    static RenderImage from_image(image::BgraImage frame, float scale = 1.0f);

    bool is_empty() const { return !data_ || data_->frames.empty(); }
    std::uint64_t id() const { return data_ ? data_->id : 0; }
    float scale() const { return data_ ? data_->scale : 1.0f; }
    std::size_t frame_count() const { return data_ ? data_->frames.size() : 0; }
    // Precondition: index < frame_count().
    const std::shared_ptr<const image::BgraImage>& frame(std::size_t index) const {
        return data_->frames[index];
    }
    friend bool operator==(const RenderImage& a, const RenderImage& b) { return a.id() == b.id(); }

private:
    struct Data {
        std::uint64_t id;
        float scale;
        std::vector<std::shared_ptr<const image::BgraImage>> frames;
    };
    std::shared_ptr<const Data> data_;
};

// A fresh process-unique image id; never 0.
std::uint64_t next_render_image_id();

} // namespace brivanta::ui

#pragma once

#include "render/capture_content_key.hpp"

namespace brivanta::canvas::testing {

// A key of an 800 × 600 canvas at the origin with this area and content revision.
inline render::CaptureContentKey key_with(std::uint64_t content_revision, image::PixelRect area = {10, 10, 50, 40}) {
    render::CaptureContentKey key;
    key.source.canvas_size = {0, 0, 800, 600};
    key.canvas_rect = {0, 0, 800, 600};
    key.area = area;
    key.content_revision = content_revision;
    return key;
}

}  // namespace brivanta::canvas::testing

#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "capture_view/composed_canvas_frame.hpp"
#include "render/scene.hpp"

// The scene of the annotations the view built last, with the document and the frozen image it was
// built for, and the window's last opaque composition of the whole canvas, kept by its painter.
// What changes the scene's look without moving either stamp marks it stale.
namespace brivanta::capture_view {

class SceneCache {
public:
    // The last scene, stale or not; none before the first.
    const render::SharedScene& scene() const { return scene_; }
    // Built for this document and this frozen image, and not marked stale since.
    bool fresh(std::uint64_t document_stamp, std::uint64_t source_stamp) const {
        return valid_ && scene_ && document_stamp_ == document_stamp && source_stamp_ == source_stamp;
    }
    void store(render::SharedScene scene, std::uint64_t document_stamp, std::uint64_t source_stamp) {
        scene_ = std::move(scene);
        valid_ = true;
        document_stamp_ = document_stamp;
        source_stamp_ = source_stamp;
    }
    void invalidate() { valid_ = false; }
    // A scene worked on from the last one: the next build starts from it.
    void rebase(render::SharedScene scene) {
        scene_ = std::move(scene);
        valid_ = false;
    }
    // A new frozen image: nothing of the old scene is built on.
    void drop() {
        scene_.reset();
        valid_ = false;
    }

    const std::optional<ComposedCanvasFrame>& composed_frame() const { return composed_frame_; }
    void keep_composed_frame(ComposedCanvasFrame frame) { composed_frame_ = std::move(frame); }
    void drop_composed_frame() { composed_frame_.reset(); }

private:
    render::SharedScene scene_;
    bool valid_ = false;
    std::uint64_t document_stamp_ = 0;
    std::uint64_t source_stamp_ = 0;
    std::optional<ComposedCanvasFrame> composed_frame_;
};

}  // namespace brivanta::capture_view

#pragma once

#include <cstdint>
#include <utility>

#include "render/scene.hpp"

// The scene of the annotations the view built last, with the document and the frozen image it was
// built for. What changes the scene's look without moving either stamp marks it stale.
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

private:
    render::SharedScene scene_;
    bool valid_ = false;
    std::uint64_t document_stamp_ = 0;
    std::uint64_t source_stamp_ = 0;
};

}  // namespace brivanta::capture_view

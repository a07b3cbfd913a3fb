#pragma once

#include <span>
#include <vector>

#include "render/scene.hpp"

namespace brivanta::render {

struct BuildOptions {
    // The object at `live_index` is a Pen or Highlighter stroke still being drawn.
    bool live_stroke = false;
    std::size_t live_index = 0;
    // Objects the pending gesture moves or transforms.
    std::vector<std::size_t> moving;
};

// One layer per object over `source`, reusing the previous scene's layers where the source and
// the objects are unchanged, translating dragged vector meshes, and recording each failing
// object instead of stopping.
SharedScene build_scene(const SharedScene& previous, std::span<const AnnotationObject> objects,
                        const SceneSource& source, const BuildOptions& options = {});

inline SharedScene build_scene_with_defaults(const SharedScene& previous, std::span<const AnnotationObject> objects,
                                             const SceneSource& source) {
    return build_scene(previous, objects, source, {});
}

}  // namespace brivanta::render

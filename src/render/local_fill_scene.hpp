#pragma once

#include <memory>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "render/local_fill.hpp"
#include "render/scene.hpp"

namespace brivanta::render {

// The filled pixels of one local-fill object, cut into tiles of at most 2048 × 2048.
struct LocalFillFilled {
    std::shared_ptr<const std::vector<ImagePiece>> tiles;
    std::uint32_t hole_total = 0;
    std::uint32_t filled_total = 0;
    LocalFillMethod method = LocalFillMethod::NothingToFill;
};
struct NothingToAdd {};

using LocalFillPassResult = std::variant<LocalFillFilled, NothingToAdd>;

// Fills the pixels a LocalFill object covers (its fill rectangles, or else its stroke) with the
// background around them, as the scene built so far shows it. Budget and memory refusals tell
// the user the draft stays.
core::Result<LocalFillPassResult> local_fill_scene_pass(const annotation::AnnotationObject& object,
                                                        const SceneSource& source, const Scene& scene);

}  // namespace brivanta::render
